/*
 * Decodes an IPP response in one pass. A bounds-checked Reader walks the bytes, parse() files each
 * attribute under the group delimiter seen last, and the lookups search the resulting list in
 * order.
 */
#include "connectivity/ipp/IppResponse.h"

namespace quorlane {

namespace {

constexpr uint8_t kOperationGroup = 0x01;
constexpr uint8_t kIntegerTag = 0x21;
constexpr uint8_t kEnumTag = 0x23;
constexpr uint8_t kEndOfAttributes = 0x03;

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // This cannot wrap: pos_ only moves past bytes that a has() call has already vouched for, so it
  // never exceeds the size.
  bool has(size_t n) const { return bytes_.size() - pos_ >= n; }
  uint8_t byte() { return bytes_[pos_++]; }
  uint16_t u16() {
    uint16_t v = static_cast<uint16_t>((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  std::string text(size_t n) {
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<IppResponse> IppResponse::parse(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  // Version, status code and request id take 8 bytes; shorter input is rejected before anything is
  // read.
  if (!in.has(8)) return std::nullopt;
  IppResponse response;
  response.version_ = in.u16();
  response.statusCode_ = in.u16();
  // Two statements: the operands of one expression may be read in any order.
  const uint32_t high = in.u16();
  const uint32_t low = in.u16();
  response.requestId_ = static_cast<int32_t>((high << 16) | low);
  uint8_t group = 0;
  for (;;) {
    if (!in.has(1)) return std::nullopt;
    uint8_t tag = in.byte();
    if (tag == kEndOfAttributes) return response;
    // Tags below 0x10 open a group. For example, 0x01 makes each following value tag an attribute
    // of the operation group; a value that comes before any delimiter is refused below.
    if (tag < 0x10) {  // the delimiter of the next group
      group = tag;
      continue;
    }
    if (group == 0 || !in.has(2)) return std::nullopt;
    size_t nameLength = in.u16();
    // The check covers the name and the two-byte value length that follows it.
    if (!in.has(nameLength + 2)) return std::nullopt;
    std::string name = in.text(nameLength);
    size_t valueLength = in.u16();
    if (!in.has(valueLength)) return std::nullopt;
    std::string value = in.text(valueLength);
    // Every attribute is created with one value, so values.front() in the lookups is always valid.
    if (nameLength == 0) {
      // Another value of the attribute before it.
      if (response.attributes_.empty() || response.attributes_.back().group != group) return std::nullopt;
      response.attributes_.back().values.push_back(std::move(value));
    } else {
      response.attributes_.push_back(Attribute{group, tag, std::move(name), {std::move(value)}});
    }
  }
}

std::optional<std::string> IppResponse::statusMessage() const {
  for (auto& attribute : attributes_) {
    if (attribute.group == kOperationGroup && attribute.name == "status-message") return attribute.values.front();
  }
  return std::nullopt;
}

std::optional<int32_t> IppResponse::integer(const std::string& name) const {
  for (auto& attribute : attributes_) {
    if (attribute.name != name) continue;
    const auto& value = attribute.values.front();
    // Only the first attribute with this name is looked at; a wrong tag or a length other than 4
    // ends the search with none. For example, the bytes 00 00 01 2C give 300.
    if ((attribute.valueTag != kIntegerTag && attribute.valueTag != kEnumTag) || value.size() != 4) return std::nullopt;
    uint32_t bits = 0;
    for (unsigned char byte : value) bits = (bits << 8) | byte;
    return static_cast<int32_t>(bits);
  }
  return std::nullopt;
}

}  // namespace quorlane
