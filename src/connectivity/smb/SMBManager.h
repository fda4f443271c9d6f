#pragma once
// The one place where SMB client contexts are made, given credentials and
// freed, and where the user's SMB credentials live in the password store
// (service "smb", account "user-workgroup"). Thread-safe: contexts are made
// on whichever thread needs one.
//
// QUORLANE_SMB_PORT, when set, is the port every context connects to instead
// of the protocol's own.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "connectivity/smb/SMBAuth.h"

namespace quorlane {

class SMBContext;

class SMBManager {
 public:
  static constexpr const char* kService = "smb";
  static constexpr const char* kGuest = "guest";
  // What a server on the local network needs for a login, even one that
  // has just started and forks a session for it.
  static constexpr int kTimeoutMilliseconds = 15000;

  // The protocol's own port.
  static constexpr uint16_t kDefaultPort = 445;

  static SMBManager& sharedManager();
  // The port shares are reached at: QUORLANE_SMB_PORT, else the protocol's own.
  static uint16_t port();
  // Held around every call into the SMB library. Without its thread support
  // (not exported by this build) the library keeps one process-wide stack of
  // temporary memory, which calls on two threads at once corrupt.
  static std::recursive_mutex& libraryMutex();

  // A new, initialised context carrying the stored credentials (none stored:
  // no credentials, so the library uses its own defaults); none when the
  // library cannot make one.
  std::shared_ptr<SMBContext> openContext();
  void closeContext(const std::shared_ptr<SMBContext>& context);
  void setUserData(const std::string& username, const std::string& password, const std::string& workgroup,
                   const std::shared_ptr<SMBContext>& context);
  // Forgets every stored credential and clears the context's.
  void logoutFor(const std::shared_ptr<SMBContext>& context);
  // The stored user name, or "guest".
  std::string getUserAccount();
  void saveUserInfo(const std::string& username, const std::string& password, const std::string& workgroup);
  // The first stored credentials, if any.
  std::optional<SMBAuth> storedCredentials();

  // What the authentication callback hands the library: the user name
  // ("guest" when empty), password and workgroup, each cut to its buffer and
  // terminated. A null buffer or size below one is left alone.
  static void supplyCredentials(const SMBAuth& auth, char* workgroup, int workgroupSize, char* username,
                                int usernameSize, char* password, int passwordSize);

 private:
  SMBManager();
};

}  // namespace quorlane
