#pragma once
// What an SMB browser tells the screen that walks the network with it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connectivity/discovery/SMBItem.h"

namespace quorlane {

class HXPrinter;
class SMBAlertView;
class SMBDiscover;

// A failed listing (domain "POSIX", the system error number) or a failed
// printer choice (domain "com.smb.error", code 20).
struct SMBDiscoverError {
  std::string domain;
  int64_t code = 0;
  std::string localizedDescription;
};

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
  // The server refused access: the delegate shows the login form; main thread.
  virtual void smbDiscover_wantsToPresentAlert(SMBDiscover& discover, const std::shared_ptr<SMBAlertView>& alert) {
    (void)discover;
    (void)alert;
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
