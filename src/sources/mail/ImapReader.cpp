#include "sources/mail/ImapReader.h"

#include <limits>

namespace quorlane {

bool ImapReader::nextChar() {
  if (eof()) return false;
  ++pos_;
  return true;
}

bool ImapReader::skip(size_t n) {
  if (remaining() < n) return false;
  pos_ += n;
  return true;
}

bool ImapReader::skipChar(char c) {
  if (eof() || data_[pos_] != c) return false;
  ++pos_;
  return true;
}

bool ImapReader::skipSpaces() {
  size_t start = pos_;
  while (!eof() && data_[pos_] == ' ') ++pos_;
  return pos_ != start;
}

std::optional<std::string_view> ImapReader::readData(size_t n) {
  if (remaining() < n) return std::nullopt;
  auto bytes = data_.substr(pos_, n);
  pos_ += n;
  return bytes;
}

std::string ImapReader::readStringUntil(char terminator) {
  return readStringUntilSet(std::string_view(&terminator, 1));
}

std::string ImapReader::readStringUntilSet(std::string_view terminators) {
  if (eof()) return {};
  size_t end = data_.find_first_of(terminators, pos_);
  if (end == std::string_view::npos) {
    std::string text(data_.substr(pos_));
    pos_ = data_.size();
    return text;
  }
  std::string text(data_.substr(pos_, end - pos_));
  pos_ = end + 1;
  return text;
}

std::string ImapReader::readString() {
  std::string line = readStringUntil('\r');
  skipChar('\n');
  return line;
}

std::optional<std::string_view> ImapReader::readQuoted() {
  if (currentChar() != '"') return std::nullopt;
  for (size_t at = data_.find_first_of("\"\\", pos_ + 1); at != std::string_view::npos;
       at = data_.find_first_of("\"\\", at + 2)) {
    if (data_[at] == '\\') continue;
    auto quoted = data_.substr(pos_ + 1, at - pos_ - 1);
    pos_ = at + 1;
    return quoted;
  }
  return std::nullopt;
}

std::string ImapReader::unescaped(std::string_view quoted) {
  std::string text(quoted);
  unescape(text);
  return text;
}

void ImapReader::unescape(std::string& quoted) { quoted.resize(unescape(quoted.data(), quoted.size())); }

size_t ImapReader::unescape(char* quoted, size_t size) {
  size_t out = std::string_view(quoted, size).find('\\');
  if (out == std::string_view::npos) return size;
  for (size_t at = out; at < size; ++at, ++out) {
    if (quoted[at] == '\\' && at + 1 < size) ++at;
    quoted[out] = quoted[at];
  }
  return out;
}

std::optional<uint64_t> ImapReader::readNumber() {
  if (eof() || data_[pos_] < '0' || data_[pos_] > '9') return std::nullopt;
  uint64_t value = 0;
  size_t at = pos_;
  for (; at < data_.size() && data_[at] >= '0' && data_[at] <= '9'; ++at) {
    unsigned digit = static_cast<unsigned>(data_[at] - '0');
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  pos_ = at;
  return value;
}

}  // namespace quorlane
