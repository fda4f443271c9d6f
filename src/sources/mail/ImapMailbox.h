#pragma once
// One entry of the account's mailbox list, as LIST reported it.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlane {

class ImapMailbox {
 public:
  bool noinferiors() const { return noinferiors_; }
  void setNoinferiors(bool value) { noinferiors_ = value; }
  bool noselect() const { return noselect_; }
  void setNoselect(bool value) { noselect_ = value; }
  bool marked() const { return marked_; }
  void setMarked(bool value) { marked_ = value; }
  bool unmarked() const { return unmarked_; }
  void setUnmarked(bool value) { unmarked_ = value; }
  // The hierarchy delimiter as listed ("NIL" when the server has none).
  const std::string& delimiter() const { return delimiter_; }
  void setDelimiter(std::string delimiter) { delimiter_ = std::move(delimiter); }
  // The name as the server sent it (modified UTF-7); commands use this form.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // More of a name than a row or a title of the widest screen shows.
  static constexpr size_t kShownBytes = 4096;

  // The display form of a name: modified UTF-7 runs ("&" ... "-") decoded
  // to UTF-8, everything else copied as it stands. A name longer than
  // kShownBytes is decoded only that far and ends in "…" there, cut at a
  // character boundary: a reply may hold a name of many megabytes, which
  // commands send whole.
  static std::string decodeName(std::string_view name);

 private:
  bool noinferiors_ = false;
  bool noselect_ = false;
  bool marked_ = false;
  bool unmarked_ = false;
  std::string delimiter_;
  std::string name_;
};

}  // namespace quorlane
