#pragma once
// What the print manager reaches through the interfaces it owns, installed
// at launch: the job sender of every kind of printer and the maker of the
// preview and the job status, and the login form a Windows share's job
// asks with. Tests that print through the manager install
// the same.

namespace quorlane {

// Registers every job sender and installs the print screens. The senders
// that need the online service, the printer list or the settings get those
// of the process-wide references in use when their job starts.
void registerPrintServices();

}  // namespace quorlane
