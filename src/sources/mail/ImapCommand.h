#pragma once
// A command line as it goes out: text, quoted strings and literals. A
// literal ends its segment; the next segment waits for the server's "+".

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

class ImapCommand {
 public:
  ImapCommand& text(std::string_view text) {
    if (segments_.empty()) segments_.emplace_back();
    segments_.back() += text;
    return *this;
  }
  // A quoted string, or a literal when the value holds 8-bit or control
  // bytes, which quoted strings cannot carry.
  ImapCommand& string(std::string_view value) {
    bool literal = false;
    for (unsigned char c : value) literal = literal || c >= 0x80 || c < 0x20 || c == 0x7f;
    if (literal) {
      text("{" + std::to_string(value.size()) + "}\r\n");
      segments_.emplace_back(value);
      return *this;
    }
    // Written straight into the line: a mailbox name may be as long as a reply.
    if (segments_.empty()) segments_.emplace_back();
    std::string& line = segments_.back();
    const auto escapes = static_cast<size_t>(std::count_if(value.begin(), value.end(), isEscaped));
    line.reserve(line.size() + value.size() + escapes + 2);
    line.push_back('"');
    for (char c : value) {
      if (isEscaped(c)) line.push_back('\\');
      line.push_back(c);
    }
    line.push_back('"');
    return *this;
  }
  // The segments themselves, for sending: a quoted mailbox name makes a
  // segment as long as a reply may be.
  std::vector<std::string> takeSegments() && { return std::move(segments_); }
  // The command's words before any literal, for telling commands apart.
  std::string_view start() const { return segments_.empty() ? std::string_view() : segments_.front(); }

 private:
  static bool isEscaped(char c) { return c == '"' || c == '\\'; }

  std::vector<std::string> segments_;
};

}  // namespace quorlane
