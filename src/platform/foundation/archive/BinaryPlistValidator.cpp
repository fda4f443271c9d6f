/*
 * Checks the structure of a binary property list without building it. run reads the 32-byte
 * trailer (offset and reference widths, object count, top object, offset-table position), bounds
 * the offset table, and then walkFrom does an iterative depth-first walk from the top object.
 * describe decodes one object's marker, makes sure its payload ends before the offset table, and
 * records where a container's references start. The walk keeps an explicit stack and marks each
 * object open while it is on the stack and done once it leaves. A finished object's subtree node
 * count and height are cached in nodes_ and height_, so an object referenced many times is
 * measured once, yet its totals still add to every parent that reaches it.
 */
#include "platform/foundation/archive/BinaryPlistValidator.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorlane {

namespace {

// The seven-byte magic compared in run lies inside these eight bytes, and no object offset may
// point into them.
constexpr size_t kHeaderSize = 8;
// Layout as run reads it: byte 6 is the offset width, byte 7 the reference width, bytes 8 to 15
// the object count, 16 to 23 the top object and 24 to 31 the offset-table position, each
// big-endian.
constexpr size_t kTrailerSize = 32;

// Shifts bytes in most significant first: {0x01, 0x02} with width 2 gives 0x0102 = 258. Callers
// keep width between 1 and 8, so the value fits in 64 bits; width 0 yields 0.
uint64_t readBigEndian(const uint8_t* p, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value = value << 8 | p[i];
  return value;
}

// One object of the file as the walk needs it.
struct ObjectInfo {
  uint8_t kind = 0;        // high nibble of the marker
  size_t refsAt = 0;       // containers: where the references start
  uint64_t refCount = 0;   // containers: number of references (keys and values)
  uint64_t keyCount = 0;   // dictionaries: the first keyCount references are keys
};

// Single-use walker over borrowed bytes; run fills the table fields and vectors that every other
// method relies on.
class Walk {
 public:
  Walk(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  std::optional<std::string> run() {
    // The size check comes first, so reading the trailer and the seven-byte compare both stay
    // inside the buffer.
    if (size_ < kHeaderSize + kTrailerSize || std::memcmp(data_, "bplist0", 7) != 0) {
      return "not a binary property list";
    }
    const uint8_t* trailer = data_ + size_ - kTrailerSize;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    uint64_t count = readBigEndian(trailer + 8, 8);
    uint64_t top = readBigEndian(trailer + 16, 8);
    uint64_t tableAt = readBigEndian(trailer + 24, 8);
    // The widths must be 1 to 8 before they are used as divisors and as read widths.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return "bad integer sizes in the trailer";
    // For now objectsEnd_ is the start of the trailer, so the table can be bounded against it; it
    // is narrowed to the table start once the table fits.
    objectsEnd_ = size_ - kTrailerSize;
    if (count == 0 || top >= count) return "bad object count";
    // tableAt is compared to objectsEnd_ before the subtraction so it cannot wrap, and the count
    // is checked by division so count * offsetSize_ cannot overflow: 40 bytes before the trailer
    // with 2-byte offsets allow at most 20 entries.
    if (tableAt < kHeaderSize || tableAt > objectsEnd_ || count > (objectsEnd_ - tableAt) / offsetSize_) {
      return "offset table outside the file";
    }
    // From here on every object and every length must end before the offset table.
    objectsEnd_ = static_cast<size_t>(tableAt);
    table_ = data_ + tableAt;
    count_ = static_cast<size_t>(count);
    state_.assign(count_, kUnvisited);
    nodes_.assign(count_, 0);
    height_.assign(count_, 0);
    return walkFrom(static_cast<size_t>(top));
  }

 private:
  // kOpen means the object is on the stack, so reaching it again means a cycle; kDone means its
  // totals are cached.
  enum State : uint8_t { kUnvisited, kOpen, kDone };
  struct Frame {
    size_t index;
    ObjectInfo info;
    // Index of the next reference to follow; nodes starts at 1 for the object itself, and height
    // at 1 for a leaf.
    uint64_t next = 0;
    uint64_t nodes = 1;
    size_t height = 1;
  };

  std::optional<std::string> walkFrom(size_t top) {
    std::vector<Frame> stack;
    std::string error;
    // Describes the object before marking it open; on failure, error holds the reason and nothing
    // is pushed.
    auto push = [&](size_t index) -> bool {
      auto info = describe(index, error);
      if (!info) return false;
      state_[index] = kOpen;
      stack.push_back({index, *info});
      return true;
    };
    if (!push(top)) return error;
    while (!stack.empty()) {
      // The reference is taken again on every turn, because push may reallocate the stack.
      Frame& frame = stack.back();
      if (frame.next < frame.info.refCount) {
        uint64_t i = frame.next++;
        // Stays in bounds because describe checked that refCount references of refSize_ bytes fit
        // before the table.
        uint64_t child = readBigEndian(data_ + frame.info.refsAt + i * refSize_, refSize_);
        if (child >= count_) return "object reference out of range";
        // In a dictionary the first keyCount references are the keys; only kinds 0x5 and 0x6
        // (strings) pass, and the 0xFF of a bad offset fails too.
        if (i < frame.info.keyCount) {
          uint8_t kind = markerKind(static_cast<size_t>(child));
          if (kind != 0x5 && kind != 0x6) return "dictionary key is not a string";
        }
        size_t c = static_cast<size_t>(child);
        if (state_[c] == kOpen) return "object contains itself";
        // A finished child is not walked again. Its cached totals are added, with nodes capped at
        // kMaxNodes + 1 so the sum cannot overflow but still exceeds the limit. Its subtree would
        // hang below the current stack: 100 frames plus a child of height 30 reach 130, which is
        // beyond 128.
        if (state_[c] == kDone) {
          frame.nodes = std::min(BinaryPlistValidator::kMaxNodes + 1, frame.nodes + nodes_[c]);
          frame.height = std::max(frame.height, height_[c] + 1);
          if (stack.size() + height_[c] > BinaryPlistValidator::kMaxDepth) return "nested too deeply";
          continue;
        }
        // A new child would become frame number stack.size() + 1.
        if (stack.size() >= BinaryPlistValidator::kMaxDepth) return "nested too deeply";
        if (!push(c)) return error;
        continue;
      }
      // Every reference has been followed, so frame.nodes now counts the whole subtree.
      if (frame.nodes > BinaryPlistValidator::kMaxNodes) return "expands beyond the size limit";
      // A copy is taken because pop_back destroys the frame that the reference points to.
      Frame done = frame;
      stack.pop_back();
      state_[done.index] = kDone;
      nodes_[done.index] = done.nodes;
      height_[done.index] = done.height;
      if (!stack.empty()) {
        Frame& parent = stack.back();
        parent.nodes = std::min(BinaryPlistValidator::kMaxNodes + 1, parent.nodes + done.nodes);
        parent.height = std::max(parent.height, done.height + 1);
      }
    }
    return std::nullopt;
  }

  // index is below count_, which run checked fits the table. Offsets inside the header or at or
  // after the table start are refused, so data_[*at] is always readable.
  std::optional<size_t> offsetOf(size_t index) const {
    uint64_t at = readBigEndian(table_ + index * offsetSize_, offsetSize_);
    if (at < kHeaderSize || at >= objectsEnd_) return std::nullopt;
    return static_cast<size_t>(at);
  }

  // 0xFF for a bad offset matches no kind that callers accept.
  uint8_t markerKind(size_t index) const {
    auto at = offsetOf(index);
    return at ? data_[*at] >> 4 : 0xFF;
  }

  // The marker's length: its low nibble, or the integer object after it.
  bool readLength(size_t& at, uint8_t marker, uint64_t& length) const {
    length = marker & 0x0F;
    if (length != 0x0F) return true;
    if (at >= objectsEnd_) return false;
    uint8_t intMarker = data_[at++];
    if (intMarker >> 4 != 0x1 || (intMarker & 0x0F) > 3) return false;
    size_t width = size_t{1} << (intMarker & 0x0F);
    if (width > objectsEnd_ - at) return false;
    length = readBigEndian(data_ + at, width);
    at += width;
    return true;
  }

  // Checks that count items of width bytes lie between at and objectsEnd_. Division keeps count *
  // width from overflowing; callers keep at no greater than objectsEnd_.
  bool fits(size_t at, uint64_t count, uint64_t width) const {
    return width == 0 || count <= (objectsEnd_ - at) / width;
  }

  // Byte sizes per kind: integers take 2^low bytes (1 to 16), reals 4 or 8, dates 8, UIDs low + 1.
  // Strings take length bytes, or two per unit for UTF-16. Arrays hold length references, and
  // dictionaries hold length keys followed by length values.
  std::optional<ObjectInfo> describe(size_t index, std::string& error) const {
    auto start = offsetOf(index);
    if (!start) {
      error = "object offset outside the file";
      return std::nullopt;
    }
    size_t at = *start;
    uint8_t marker = data_[at++];
    ObjectInfo info;
    info.kind = marker >> 4;
    uint8_t low = marker & 0x0F;
    uint64_t length = 0;
    bool ok = true;
    switch (info.kind) {
      case 0x0: ok = low == 0x8 || low == 0x9; break;                         // false, true
      case 0x1: ok = low <= 4 && fits(at, size_t{1} << low, 1); break;         // integer
      case 0x2: ok = (low == 2 || low == 3) && fits(at, size_t{1} << low, 1); break;  // real
      case 0x3: ok = low == 3 && fits(at, 8, 1); break;                        // date
      case 0x8: ok = fits(at, low + 1u, 1); break;                             // UID
      case 0x4:                                                                // data
      case 0x5: ok = readLength(at, marker, length) && fits(at, length, 1); break;  // ASCII string
      case 0x6: ok = readLength(at, marker, length) && fits(at, length, 2); break;  // UTF-16 string
      case 0xA:                                                                // array
        ok = readLength(at, marker, length) && fits(at, length, refSize_);
        info.refCount = length;
        break;
      case 0xD:                                                                // dictionary
        // length is checked against UINT64_MAX / 2 first, so doubling it cannot wrap.
        ok = readLength(at, marker, length) && length <= UINT64_MAX / 2 && fits(at, length * 2, refSize_);
        info.refCount = length * 2;
        info.keyCount = length;
        break;
      // Any other marker kind is refused.
      default: ok = false;
    }
    if (!ok) {
      error = "malformed or truncated object";
      return std::nullopt;
    }
    // Set for every kind, but only containers read it.
    info.refsAt = at;
    return info;
  }

  const uint8_t* data_;
  size_t size_;
  // End of the object region: first the trailer start, then the offset-table start.
  size_t objectsEnd_ = 0;
  const uint8_t* table_ = nullptr;
  size_t count_ = 0;
  uint8_t offsetSize_ = 0;
  uint8_t refSize_ = 0;
  std::vector<State> state_;
  // Valid only for objects in state kDone.
  std::vector<uint64_t> nodes_;
  std::vector<size_t> height_;
};

}  // namespace

// A new Walk for each call, so no state carries over between files.
std::optional<std::string> BinaryPlistValidator::validate(const uint8_t* data, size_t size) {
  return Walk(data, size).run();
}

}  // namespace quorlane
