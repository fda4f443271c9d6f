#pragma once
// Cuts the bytes a server sends into whole responses: a line, and where it
// ends in a literal's length "{n}", the literal's n bytes and the rest of the
// response after them. Every byte is looked at once, however the reads split
// the reply, so a large reply costs time in proportion to its size. Literals
// above a set size go to a private file in Temp instead of memory; a reply
// that would hold more than set limits in memory or on disk is refused.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sources/mail/MailTempFile.h"

namespace quorlane {

class ImapResponseAssembler {
 public:
  static constexpr const char* kTooLargeText = "The server's reply is too large";

  struct Limits {
    // Literals above this go to a file.
    size_t literalToFile = size_t{1} << 20;
    // What one response may hold in memory: its lines and smaller literals.
    size_t maxInMemory = size_t{64} << 20;
    // What one response may hold in files.
    uint64_t maxOnDisk = uint64_t{2} << 30;
  };

  // One whole response. A literal that went to a file stays in `text` as its
  // "{n}" line end with none of its bytes; `files` holds it under the offset
  // of `text` where its bytes would have started.
  struct Response {
    std::string text;
    std::map<size_t, std::shared_ptr<MailTempFile>> files;
  };

  ImapResponseAssembler() = default;
  explicit ImapResponseAssembler(Limits limits) : limits_(limits) {}
  const Limits& limits() const { return limits_; }

  // Takes the next bytes; an error text when the reply breaks a limit or a
  // file cannot be written (the assembler is cleared then).
  std::optional<std::string> append(std::string_view bytes);
  // The oldest whole response not taken yet.
  std::optional<Response> next();
  void clear();

 private:
  // Makes room for `more` bytes of text.
  void grow(size_t more);
  // A response past this size is given room for the bound.
  static constexpr size_t kLargeResponse = size_t{1} << 20;
  // Called with a line just ended; starts a literal when it announces one.
  std::optional<std::string> lineEnded();

  Limits limits_;
  Response current_;
  // Where the line being read began in current_.text, so a literal's own
  // bytes never count as the announcement of another.
  size_t lineStart_ = 0;
  uint64_t literalLeft_ = 0;
  std::shared_ptr<MailTempFile> literalFile_;
  uint64_t onDisk_ = 0;
  std::deque<Response> ready_;
};

}  // namespace quorlane
