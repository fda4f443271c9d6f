/*
 * Builds the byte form of an IPP request: the 8-byte header, then each non-empty attribute group
 * behind its delimiter tag, then the end tag. It also reads the status code back out of a
 * response.
 */
#include "connectivity/ipp/IppMessage.h"

#include <atomic>

#include "connectivity/ipp/AddBytes.h"

namespace quorlane {

namespace {
std::atomic<int32_t> lastRequestId{0};
}  // namespace

// Pre-incrementing the shared atomic counter gives each message its own id, even across threads,
// starting at 1.
IppMessage::IppMessage(uint8_t code) : code_(code), sid_(++lastRequestId) {}

std::optional<std::vector<uint8_t>> IppMessage::getData() const {
  std::vector<uint8_t> data;
  appendSInt16(data, version_);
  appendSInt16(data, code_);
  appendSInt32(data, sid_);
  const std::pair<uint8_t, const std::vector<IppAttribute>*> groups[] = {
      {0x01, &operationAttributes_},
      {0x02, &jobAttributes_},
      {0x04, &printerAttributes_},
      {0x05, &unsupportedAttributes_},
  };
  for (auto& [delimiter, attributes] : groups) {
    // An empty group is left out together with its delimiter.
    if (attributes->empty()) continue;
    appendByte(data, delimiter);
    for (auto& attribute : *attributes) {
      auto bytes = attribute.getData();
      if (!bytes) return std::nullopt;
      data.insert(data.end(), bytes->begin(), bytes->end());
    }
  }
  appendByte(data, 0x03);
  return data;
}

uint16_t IppMessage::getStatusCode(std::span<const uint8_t> response) {
  if (response.size() < 4) return 0xFFFF;
  return static_cast<uint16_t>((response[2] << 8) | response[3]);
}

}  // namespace quorlane
