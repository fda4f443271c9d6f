#pragma once
// Base64 of the standard alphabet with "=" padding and no line breaks.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace quorlane {

class Base64 {
 public:
  // The padded encoding; none for empty input.
  static std::optional<std::string> encodeBase64WithData(const Bytes& data);
  static std::optional<std::string> encodeBase64WithData(const uint8_t* data, size_t size);
  // The encoding of the text's UTF-8 bytes.
  static std::optional<std::string> encodeBase64WithString(std::string_view text);
  // The decoded bytes, or none when the text is not Base64. Blanks, tabs and
  // line breaks are skipped, so wrapped text decodes; "=" is skipped wherever
  // it stands, but padding after a lone character of a group is invalid. An
  // incomplete last byte is dropped; an empty text gives empty bytes.
  static std::optional<Bytes> decodeBase64WithString(std::string_view text);
};

}  // namespace quorlane
