#include "sources/mail/ImapResponseAssembler.h"

#include <algorithm>

namespace quorlane {

void ImapResponseAssembler::clear() {
  current_ = {};
  lineStart_ = 0;
  literalLeft_ = 0;
  literalFile_.reset();
  onDisk_ = 0;
  ready_.clear();
}

std::optional<ImapResponseAssembler::Response> ImapResponseAssembler::next() {
  if (ready_.empty()) return std::nullopt;
  auto response = std::move(ready_.front());
  ready_.pop_front();
  return response;
}

std::optional<std::string> ImapResponseAssembler::append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (literalLeft_ > 0) {
      size_t take = static_cast<size_t>(std::min<uint64_t>(literalLeft_, bytes.size()));
      if (literalFile_) {
        if (!literalFile_->append(bytes.substr(0, take))) {
          clear();
          return std::string("Cannot store the server's reply");
        }
      } else {
        grow(take);
        current_.text.append(bytes.substr(0, take));
      }
      literalLeft_ -= take;
      bytes.remove_prefix(take);
      if (literalLeft_ == 0) {
        if (literalFile_ && !literalFile_->finish()) {
          clear();
          return std::string("Cannot store the server's reply");
        }
        literalFile_.reset();
        lineStart_ = current_.text.size();
      }
      continue;
    }
    size_t end = bytes.find('\n');
    size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
    if (current_.text.size() + take > limits_.maxInMemory) {
      clear();
      return std::string(kTooLargeText);
    }
    grow(take);
    current_.text.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (end != std::string_view::npos) {
      if (auto error = lineEnded()) {
        clear();
        return error;
      }
    }
  }
  return std::nullopt;
}

void ImapResponseAssembler::grow(size_t more) {
  auto& text = current_.text;
  if (text.size() + more <= text.capacity()) return;
  // Doubled, as the string would, up to a large response; one of those gets
  // room for the bound at once. The system hands that room over as the bytes
  // fill it, and no chain of ever larger buffers is left behind: the
  // allocator keeps buffers of a few MiB it has freed, which would add half
  // the bound to a reply at the bound.
  size_t room = std::max(text.capacity() * 2, text.size() + more);
  if (room > kLargeResponse) room = limits_.maxInMemory;
  text.reserve(std::min(room, limits_.maxInMemory));
}

std::optional<std::string> ImapResponseAssembler::lineEnded() {
  std::string_view line = std::string_view(current_.text).substr(lineStart_);
  line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // "{n}" or the non-synchronising "{n+}" at the line's end.
  uint64_t length = 0;
  bool announced = false;
  if (!line.empty() && line.back() == '}') {
    size_t open = line.rfind('{');
    if (open != std::string_view::npos) {
      std::string_view digits = line.substr(open + 1, line.size() - open - 2);
      if (!digits.empty() && digits.back() == '+') digits.remove_suffix(1);
      announced = !digits.empty() && digits.size() <= 18 &&
                  std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      for (char c : digits) length = length * 10 + static_cast<uint64_t>(c - '0');
    }
  }
  if (!announced) {
    ready_.push_back(std::move(current_));
    current_ = {};
    lineStart_ = 0;
    onDisk_ = 0;
    return std::nullopt;
  }
  lineStart_ = current_.text.size();
  literalLeft_ = length;
  if (length > limits_.literalToFile) {
    onDisk_ += length;
    if (onDisk_ > limits_.maxOnDisk) return std::string(kTooLargeText);
    std::string error;
    literalFile_ = MailTempFile::create(error);
    if (!literalFile_) return "Cannot store the server's reply: " + error;
    current_.files[current_.text.size()] = literalFile_;
  } else if (current_.text.size() + length > limits_.maxInMemory) {
    return std::string(kTooLargeText);
  }
  return std::nullopt;
}

}  // namespace quorlane
