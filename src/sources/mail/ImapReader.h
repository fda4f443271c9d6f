#pragma once
// A cursor over received bytes. Strings it returns hold the bytes as they
// are; the model decodes them (UTF-8, encoded words, character sets) later.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

class ImapReader {
 public:
  explicit ImapReader(std::string_view data, size_t pos = 0) : data_(data), pos_(pos) {}

  std::string_view data() const { return data_; }
  size_t pos() const { return pos_; }
  void setPos(size_t pos) { pos_ = pos; }
  size_t remaining() const { return eof() ? 0 : data_.size() - pos_; }

  bool eof() const { return pos_ >= data_.size(); }
  // The byte at the cursor; 0 at the end.
  char currentChar() const { return eof() ? '\0' : data_[pos_]; }
  // Advances one byte unless at the end; answers whether it moved.
  bool nextChar();
  // Advances n bytes when that many remain.
  bool skip(size_t n);
  bool skipChar(char c);
  // Skips blanks (0x20 only); answers whether any were skipped.
  bool skipSpaces();
  // The next n bytes, advancing past them; none and no move when fewer remain.
  std::optional<std::string_view> readData(size_t n);
  // The bytes before the first `terminator`, which is consumed; everything to
  // the end when it does not occur.
  std::string readStringUntil(char terminator);
  // The same with any of `terminators`.
  std::string readStringUntilSet(std::string_view terminators);
  // One line without its CR LF.
  std::string readString();
  // A quoted string as the bytes between its quotes, its \" and \\ escapes
  // still in place; none when the cursor is not at a double quote or the
  // closing quote has not arrived.
  std::optional<std::string_view> readQuoted();
  // The bytes of a quoted string with its escapes undone, in a string no
  // larger than they are.
  static std::string unescaped(std::string_view quoted);
  // The same where the bytes lie: the text only ever shrinks.
  static void unescape(std::string& quoted);
  // The same in the `size` bytes at `quoted`; answers how many they became.
  static size_t unescape(char* quoted, size_t size);
  // The run of decimal digits at the cursor; none when there is no digit or
  // the value does not fit in 64 bits.
  std::optional<uint64_t> readNumber();

 private:
  std::string_view data_;
  size_t pos_;
};

}  // namespace quorlane
