#pragma once
// The copies of opened documents the program makes in Inbox, and their end.
// A copy is removed by whatever prints it, but a run that ends with its
// preview open, or is killed, leaves it there, or the hidden file of a
// copy half-written. So every run records the copies it makes, and the
// hidden files it writes them to, in a hidden record file of its own in
// Documents, which it holds locked while it lives (the kernel drops the lock
// when the process ends): a later start on that Documents folder removes
// the files named by records nobody holds, and nothing else. A program on
// other Documents that shares the Inbox keeps its records in its own folder,
// so its copies, whole or half-written, are never among them. A copy is
// named in its record by its file's identity, not its name, so a file
// another run (or the user) later puts under that name is never taken for it;
// a hidden file is named by the random part of its name, recorded before
// the file is made, so a run killed at any moment leaves none unrecorded.

#include <filesystem>
#include <optional>
#include <string>

namespace quorlane {

class InboxCopies {
 public:
  // Copies what `source` reads to its end into `inbox` under a free name
  // made of `name`, and records the copy as this run's in the Documents
  // folder. The copy's path, or none with `error` set. Any thread.
  static std::optional<std::filesystem::path> copy(int source, const std::string& name,
                                                   const std::filesystem::path& inbox, std::string& error);
  // The same for the file at `file`.
  static std::optional<std::filesystem::path> copy(const std::filesystem::path& file,
                                                   const std::filesystem::path& inbox, std::string& error);

  // Removes from `inbox` the copies, whole or half-written, that the records
  // in `documents` name of runs that have ended, and those records; a copy
  // a running program recorded stays, and so does a file no record names.
  // Answers how many copies went.
  static size_t removeCopiesOfEndedRuns(const std::filesystem::path& documents, const std::filesystem::path& inbox);

 private:
  static void record(const std::filesystem::path& copy);
  // Appends `line` to this run's record in Documents; `file` is the copy
  // the line names, for the warning when it cannot be written.
  static void appendToRecord(const std::string& line, const std::string& file);
};

}  // namespace quorlane
