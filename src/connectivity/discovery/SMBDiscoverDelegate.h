#pragma once
// What an SMB browser tells the screen that walks the network with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connectivity/discovery/SMBItem.h"

namespace quorlane {

class HXPrinter;
class SMBDiscover;

// A failed listing (domain "POSIX", the system error number), a failed
// printer choice (domain "com.smb.error", code 20) or a login the user
// cancelled (domain "com.smb.error", code 21).
struct SMBDiscoverError {
  std::string domain;
  int64_t code = 0;
  std::string localizedDescription;
};

// Takes the login and password the user typed.
using SMBLoginAnswer = std::function<void(const std::string& login, const std::string& password)>;
// The user cancelled the login form.
using SMBLoginCancel = std::function<void()>;

class SMBDiscoverDelegate {
 public:
  virtual ~SMBDiscoverDelegate() = default;
  // A listing succeeded, possibly empty; on the browser's queue.
  virtual void smbDiscover_getItems(SMBDiscover& discover, const std::vector<SMBItem>& items) {
    (void)discover;
    (void)items;
  }
  // A listing failed other than by a refused login; on the browser's queue.
  virtual void smbDiscover_didFailWithError(SMBDiscover& discover, const SMBDiscoverError& error) {
    (void)discover;
    (void)error;
  }
  // The server refused access: the delegate asks the user for a login with
  // `title` and `message` and hands it to `answer`, which tries it on the
  // refused path; a prompt the user cancels calls `cancel`, which ends the
  // browse with the login-cancelled error. Main thread.
  virtual void smbDiscover_askForLogin(SMBDiscover& discover, const std::string& title, const std::string& message,
                                       SMBLoginAnswer answer, SMBLoginCancel cancel) {
    (void)discover;
    (void)title;
    (void)message;
    (void)answer;
    (void)cancel;
  }
  // The printer record of a chosen printer share; caller's thread.
  virtual void smbDiscover_selectedPrinter(SMBDiscover& discover, const std::shared_ptr<HXPrinter>& printer) {
    (void)discover;
    (void)printer;
  }
  // The chosen item is no printer share; caller's thread.
  virtual void smbDiscover_selectPrinterDidFail(SMBDiscover& discover, const SMBDiscoverError& error) {
    (void)discover;
    (void)error;
  }
};

}  // namespace quorlane
