#pragma once
// Walks the SMB network in three levels (workgroups, the servers of a
// workgroup, the printer shares of a server) on a serial operation queue of
// its own, asks the user to log in when a server refuses access, stores
// credentials that worked, and turns a printer share into a printer record.
// Every listing ends in exactly one delegate message, except a refused login,
// which asks the delegate for another login instead; a login the user
// cancels ends that listing with an error.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "connectivity/discovery/SMBDirectoryReader.h"
#include "connectivity/discovery/SMBDiscoverDelegate.h"
#include "connectivity/discovery/SMBItem.h"

namespace quorlane {

class OperationQueue;
class SMBContext;

class SMBDiscover : public std::enable_shared_from_this<SMBDiscover> {
 public:
  static constexpr const char* kDefaultWorkgroup = "WORKGROUP";
  static constexpr const char* kErrorDomain = "com.smb.error";
  static constexpr const char* kPosixDomain = "POSIX";
  static constexpr int64_t kSelectPrinterError = 20;
  static constexpr int64_t kLoginCancelledError = 21;
  static constexpr const char* kLoginCancelled =
      "Not logged in: this computer shows its printers only to a user who logs in.";

  explicit SMBDiscover(std::shared_ptr<SMBDirectoryReader> reader = nullptr);
  ~SMBDiscover();

  std::shared_ptr<SMBDiscoverDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SMBDiscoverDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<OperationQueue>& smbOperationQueue() const { return smbOperationQueue_; }

  // Queues one listing: no path is the network root "smb://", no workgroup
  // "WORKGROUP" (used for a login the listing may ask for). A given context
  // is used and freed by that listing; else it opens one with the stored
  // credentials.
  void fetchItemsAtPath(const std::optional<std::string>& path, const std::optional<std::string>& workgroup,
                        std::shared_ptr<SMBContext> context = nullptr);
  // Drops every listing asked for so far: those still waiting never run,
  // and the one under way tells nobody, not even with a login request (the
  // library's own call cannot be interrupted).
  void cancelListings() { ++generation_; }
  // Main thread: asks the delegate for a login, which is then tried on the
  // path.
  void authorizeUserInWorkgroup(const std::string& workgroup, const std::string& senderPath);
  // Builds the printer record of a printer share and reports it.
  void userSelectPrinter(const SMBItem& item);
  // The stored user name, or "guest".
  std::string getConnectedUsername();
  // Forgets every stored SMB credential.
  void logout();

  // The path of the listing whose answer is being delivered; read inside
  // smbDiscover_getItems and smbDiscover_didFailWithError to tell which
  // request an answer belongs to.
  std::string listingPath() const;
  bool authenticationAttempt() const { return authenticationAttempt_.load(); }

  // The printer record of a printer share (type 4, reached at its path).
  static std::shared_ptr<HXPrinter> printerForItem(const SMBItem& item);
  // The items of a listing at `path`: workgroups, servers and printer shares.
  static std::vector<SMBItem> itemsOf(const std::string& path, const std::vector<SMBDirectoryReader::Entry>& entries);

 private:
  void list(const std::string& path, const std::string& workgroup, std::shared_ptr<SMBContext> context,
            uint64_t generation);

  // Listing thread: calls the delegate, and lets it go on the main thread.
  void tellDelegate(const std::function<void(SMBDiscoverDelegate&)>& call);

  std::weak_ptr<SMBDiscoverDelegate> delegate_;
  std::shared_ptr<SMBDirectoryReader> reader_;
  std::shared_ptr<OperationQueue> smbOperationQueue_;
  // Set when the user was asked to log in, cleared by the next listing that
  // succeeds; that listing stores the credentials it used.
  std::atomic<bool> authenticationAttempt_{false};
  // Counts cancellations; a listing asked for in an earlier one is dropped.
  std::atomic<uint64_t> generation_{0};
  mutable std::mutex listingMutex_;
  std::string listingPath_;
};

}  // namespace quorlane
