#pragma once
// What earlier runs of the program left behind, removed at launch: a run
// that was killed leaves its print spool in Temp, the hidden temporary files
// of the writes it was in the middle of, and the folders of its web engine
// and office converter in the system's temporary folder, and the Inbox
// copies of the documents it had open.

#include <filesystem>

namespace quorlane {

class LaunchCleanup {
 public:
  // Empties Temp, removes the hidden files of interrupted writes from
  // Documents and Inbox, the Inbox copies and the helper programs' folders
  // of ended runs (never those of a running program). The caller holds the Documents
  // folder's instance lock, so no other run writes there.
  static void cleanUpAfterEarlierRuns();
  // Empties `temp`, the Temp folder in use: Documents/Temp goes altogether,
  // a folder a setting names stays. Never a relative path, the root, or a
  // folder that holds Documents, Inbox, the shared container, the home
  // folder or the system's temporary folder: those are left as they are.
  static void emptyTemporaryFolder(const std::filesystem::path& temp);
};

}  // namespace quorlane
