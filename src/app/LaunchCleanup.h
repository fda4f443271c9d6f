#pragma once
// What earlier runs of the program left behind, removed at launch: a run
// that was killed leaves its print spool in Temp, the hidden temporary files
// of the writes it was in the middle of, and the folders of its web engine
// and office converter (and its private Temp, when it had one) in the
// system's temporary folder, and the Inbox copies of the documents it had
// open.

#include <filesystem>
#include <optional>
#include <string>

namespace quorlane {

class LaunchCleanup {
 public:
  // Empties Temp, removes the hidden files of interrupted writes from
  // Documents, and the Inbox copies (whole or half-written) and the helper
  // programs' folders of ended runs (never those of a running program). The
  // caller holds the Documents folder's instance lock, so no other run
  // writes there.
  static void cleanUpAfterEarlierRuns();
  // Chooses the Temp folder this run uses and holds it until the process
  // ends: a later start on other Documents whose Temp is the same folder is
  // refused, so no start ever empties the Temp of a running program and two
  // runs never write one spool file. Answers why the run cannot start (that
  // Temp is held by another running program), or none. Once a run; the
  // cleanup takes it on when the start did not.
  static std::optional<std::string> holdTemporaryFolder();
  // Empties `temp`, the Temp folder in use, compared by its real path (links
  // and ".." resolved). The default Temp inside the program's data folder
  // is emptied, mark or not: the program made it (the folder stays, as the
  // one its run holds). Any other folder (one a setting names, or Documents set
  // to a folder of the user's) is emptied only if this program made it, and
  // stays: a missing or empty folder gets the mark file, and a folder that
  // holds files but no mark is the user's and left as it is. A folder in it
  // that a running program holds as its Temp stays. Never a relative
  // path, the root, a folder that is or holds Documents, Inbox, the shared
  // container, the data folder, the home folder or the system's temporary
  // folder, nor one that is or lies in SharedItems, the contacts or the photo
  // library (never made either). A Temp that is no folder and cannot be made
  // one is told.
  static void emptyTemporaryFolder(const std::filesystem::path& temp);
  // The file that marks a Temp folder other than the default as this
  // program's own.
  static constexpr const char* kTemporaryFolderMark = ".quorlane-temp";

 private:
  // A Temp that is or lies in SharedItems, the contacts or the photo library
  // (by its real path, made or not) is not used: the run keeps its files in
  // the default Temp instead, or, when Documents lies in such a folder too,
  // in a private folder of its own in the system's temporary folder, and the
  // start says so. Nothing is made in the content folder (unless no private
  // folder can be made: then the named Temp serves as it is). Answers
  // whether the private folder serves: it is new, with nothing to empty.
  static bool chooseTemporaryFolder();
};

}  // namespace quorlane
