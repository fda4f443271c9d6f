/*
 * Percent-encodes and decodes names placed into smb URLs. escapeName() and unescape() do the work,
 * and the path builders only join kRoot, "/" and escaped names.
 */
#include "connectivity/smb/SMBPath.h"

#include <cstring>

namespace quorlane {

namespace {

// The value of one hex digit in either case, or -1 so the caller treats the escape as malformed.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string SMBPath::escapeName(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    // The '\0' test is needed because strchr also matches the string's terminator. "a/b" becomes
    // "a%2Fb".
    if (c != '\0' && std::strchr("/\\@:?#%", c)) {
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string SMBPath::unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int high = 0, low = 0;
    // Needs two hex digits after '%': "%4" at the end or "%zz" is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && (high = hexValue(text[i + 1])) >= 0 &&
        (low = hexValue(text[i + 2])) >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string SMBPath::hostPath(const std::string& name) { return kRoot + escapeName(name); }

std::string SMBPath::childPath(const std::string& parent, const std::string& name) {
  return parent + "/" + escapeName(name);
}

std::string SMBPath::hostName(const std::string& path) {
  const std::string root = kRoot;
  // A path without the prefix is decoded whole.
  return unescape(path.rfind(root, 0) == 0 ? path.substr(root.size()) : path);
}

}  // namespace quorlane
