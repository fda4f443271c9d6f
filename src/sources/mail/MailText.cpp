#include "sources/mail/MailText.h"

namespace quorlane {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void appendCodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

Bytes MailText::decodeQuotedPrintable(std::string_view text, bool header) {
  Bytes out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '=') {
      if (at + 2 < text.size()) {
        int high = hexValue(text[at + 1]);
        int low = hexValue(text[at + 2]);
        if (high >= 0 && low >= 0) {
          out.push_back(static_cast<uint8_t>(high * 16 + low));
          at += 2;
        }
        continue;
      }
      out.push_back('=');
      continue;
    }
    out.push_back(c == '_' && header ? uint8_t{' '} : static_cast<uint8_t>(c));
  }
  return out;
}

bool MailText::isValidUtf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[at]);
    size_t extra;
    uint32_t cp;
    if (c < 0x80) {
      ++at;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (at + extra >= bytes.size()) return false;
    for (size_t i = 1; i <= extra; ++i) {
      auto next = static_cast<unsigned char>(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    at += extra + 1;
  }
  return true;
}

std::string MailText::latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) appendCodePoint(out, c);
  return out;
}

std::string MailText::headerBytesToText(std::string_view bytes) {
  return isValidUtf8(bytes) ? std::string(bytes) : latin1ToUtf8(bytes);
}

std::string MailText::utf16BigEndianToUtf8(const Bytes& units) {
  std::string out;
  for (size_t at = 0; at + 1 < units.size(); at += 2) {
    uint32_t unit = (uint32_t{units[at]} << 8) | units[at + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 3 < units.size()) {
      uint32_t low = (uint32_t{units[at + 2]} << 8) | units[at + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    appendCodePoint(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  return out;
}

std::string MailText::trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

std::string MailText::fill(std::string format, std::string_view value) {
  if (size_t at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
  return format;
}

}  // namespace quorlane
