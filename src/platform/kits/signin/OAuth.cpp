/*
 * Helpers shared by sign-in clients: reading settings from the environment, percent-encoding,
 * pulling one decoded parameter out of a redirect URL, and unpadded URL-safe Base64 in both
 * directions. The functions keep no state. urlParameter uses formDecode for its values.
 */
#include "platform/kits/signin/OAuth.h"

#include "platform/foundation/Environment.h"

#include <cctype>
#include <cstdlib>

namespace quorlane::kits {

std::string serviceSetting(const char* variable, const std::string& fallback) {
  return env::text(variable, fallback);
}

std::filesystem::path cloudCaFile() {
  // The first variable wins when set, else the second; with neither, the path is empty.
  return serviceSetting("QUORLANE_CLOUD_CA", serviceSetting("QUORLANE_CLOUDPRINT_CA", ""));
}

std::string formEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Reading each byte as unsigned char keeps bytes above 127 from turning negative for isalnum and
  // the shifts; a blank becomes "%20".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string formDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // Two hex digits become one byte, so "a%2Fb" gives "a/b"; a '%' not followed by two hex
      // digits is kept as it is.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> urlParameter(const std::string& url, const std::string& key) {
  // Each pair starts after a '?' or '#' and ends at the next '&' or '#', so one scan walks the
  // query and then the fragment; "app:/cb?state=x#code=a%20b" with key "code" gives "a b", and the
  // first match wins.
  auto start = url.find_first_of("?#");
  while (start != std::string::npos) {
    size_t begin = start + 1;
    size_t end = url.find_first_of("&#", begin);
    std::string pair = url.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // The key must be followed by '=', so "code" does not match "code_verifier=...".
    if (pair.starts_with(key + "=")) return formDecode(pair.substr(key.size() + 1));
    start = end;
  }
  return std::nullopt;
}

std::string encodeBase64Url(const uint8_t* bytes, size_t count) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Four characters for each three bytes, rounded up: 5 bytes reserve (20 + 2) / 3 = 7, the
  // unpadded length.
  out.reserve((count * 4 + 2) / 3);
  uint32_t bits = 0;
  int held = 0;
  for (size_t i = 0; i < count; ++i) {
    bits = (bits << 8) | bytes[i];
    held += 8;
    // Each byte adds 8 bits; each full 6 bits become a character, and the 2 or 4 left over wait
    // for the next byte.
    while (held >= 6) {
      held -= 6;
      out += alphabet[(bits >> held) & 63];
    }
  }
  // Leftover bits are filled with zeros up to 6; no '=' is written.
  if (held > 0) out += alphabet[(bits << (6 - held)) & 63];
  return out;
}

std::optional<std::vector<uint8_t>> decodeBase64Url(const std::string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '-') value = 62;
    else if (c == '_') value = 63;
    else if (c == '=') break;
    else return std::nullopt;
    bits = (bits << 6) | uint32_t(value);
    if (++count == 4) {
      out.push_back(uint8_t(bits >> 16));
      out.push_back(uint8_t(bits >> 8));
      out.push_back(uint8_t(bits));
      bits = 0;
      count = 0;
    }
  }
  // One leftover character carries only 6 bits and is rejected; two (12 bits) give one byte, three
  // (18 bits) give two, and the spare low bits are dropped.
  if (count == 1) return std::nullopt;
  if (count == 2) out.push_back(uint8_t(bits >> 4));
  if (count == 3) {
    out.push_back(uint8_t(bits >> 10));
    out.push_back(uint8_t(bits >> 2));
  }
  return out;
}

}  // namespace quorlane::kits
