#pragma once
// The one place where SMB client contexts are made, given credentials and
// freed, and where the user's SMB credentials live in the password store
// (service "smb", account "user-workgroup"). Thread-safe: contexts are made
// on whichever thread needs one.
//
// QUORLANE_SMB_PORT, when set, is the port every context connects to instead
// of the protocol's own.

#include <cstdint>
#include <functional>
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
  // The login form shown when a server refuses the login it was given.
  static constexpr const char* kLoginTitle = "Access denied";
  static constexpr const char* kLoginMessage = "Please enter your login and password from domain";

  // Takes the login and password the user typed.
  using LoginAnswer = std::function<void(const std::string& login, const std::string& password)>;
  // Shows the login form with `title` and `message`; the user's answer goes
  // to `answer`, a Cancel to `cancel`. Main thread.
  using LoginPrompt = std::function<void(const std::string& title, const std::string& message, LoginAnswer answer,
                                         std::function<void()> cancel)>;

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
  // Keeps this login as the only one: logins stored before it are removed.
  void saveUserInfo(const std::string& username, const std::string& password, const std::string& workgroup);
  // The stored credentials, if any.
  std::optional<SMBAuth> storedCredentials();

  // The application installs the login form at launch, for the print jobs
  // of a share that refuses the stored login (the browser asks its screen).
  void setLoginPrompt(LoginPrompt prompt) { loginPrompt_ = std::move(prompt); }
  // Main thread: asks the user for a login with the form above; false, and
  // nobody asked, when no form is installed.
  bool askForLogin(LoginAnswer answer, std::function<void()> cancel);

  // What the authentication callback hands the library: the user name
  // ("guest" when empty), password and workgroup, each cut to its buffer and
  // terminated. A null buffer or size below one is left alone.
  static void supplyCredentials(const SMBAuth& auth, char* workgroup, int workgroupSize, char* username,
                                int usernameSize, char* password, int passwordSize);

 private:
  SMBManager();

  LoginPrompt loginPrompt_;  // main thread
};

}  // namespace quorlane
