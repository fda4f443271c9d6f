#pragma once
// A decoded IPP response: header and attribute groups. Used to tell whether a
// printer accepted a request and, when it did not, what it said.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorlane {

class IppResponse {
 public:
  struct Attribute {
    uint8_t group = 0;     // delimiter tag of the group it stands in
    uint8_t valueTag = 0;  // tag of its first value
    std::string name;
    std::vector<std::string> values;  // raw value bytes, one entry per value
  };

  // Decodes a whole response; none when it is cut short or malformed.
  static std::optional<IppResponse> parse(std::span<const uint8_t> bytes);

  uint16_t version() const { return version_; }
  uint16_t statusCode() const { return statusCode_; }
  int32_t requestId() const { return requestId_; }
  const std::vector<Attribute>& attributes() const { return attributes_; }
  // The first value of the operation attribute "status-message", if any.
  std::optional<std::string> statusMessage() const;
  // The first value of the integer or enum attribute `name` (in any group),
  // if there is one of that type.
  std::optional<int32_t> integer(const std::string& name) const;

  // Status codes from 0x0400 on are errors.
  static bool isSuccess(uint16_t statusCode) { return statusCode < 0x0400; }

 private:
  uint16_t version_ = 0;
  uint16_t statusCode_ = 0;
  int32_t requestId_ = 0;
  std::vector<Attribute> attributes_;
};

}  // namespace quorlane
