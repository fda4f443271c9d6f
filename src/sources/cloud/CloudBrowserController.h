#pragma once
// What the cloud storage screens share: the account button over the list, the
// walk down and back up the folders (a back row away from the root), the
// download alert whose cancel stops the running download, the refusal of
// files the program cannot print, and the hand-over of a fetched file to the
// printing path. Each service's screen fills in its listing and download.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/controls/AlphaButton.h"

namespace quorlane {

class CloudBrowserController : public CustomTableViewController, public ui::AlertViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "Cell";
  static constexpr double kHeaderHeight = 60;

  // `serviceWord` names the source in analytics ("source_open_<word>").
  explicit CloudBrowserController(std::string serviceWord) : serviceWord_(std::move(serviceWord)) {}
  ~CloudBrowserController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Being taken off the navigation (popped): the screen is left, and its
  // listing and download stop.
  void willMoveToParentViewController(ui::ViewController* parent) override;

  bool isRoot() const { return isRoot_; }
  int screenCounter() const { return screenCounter_; }
  const std::vector<std::string>& backWay() const { return backWay_; }
  const std::shared_ptr<AlphaButton>& accountButton() const { return accountButton_; }
  const std::shared_ptr<ui::AlertView>& downloadAlert() const { return downloadAlert_; }

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void alertView_clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  // The listed entries.
  virtual size_t entryCount() const = 0;
  virtual std::string entryTitle(size_t index) const = 0;
  virtual std::string entryIcon(size_t index) const = 0;
  virtual bool entryIsFolder(size_t index) const = 0;
  // The identifier that lists the entry's folder.
  virtual std::string entryFolderId(size_t index) const = 0;

 protected:
  virtual void loadFolder(const std::string& folderId) = 0;
  virtual void downloadEntry(size_t index) = 0;
  virtual void cancelDownload() = 0;
  // Forgets the listed entries: a folder being entered or left shows none
  // until its own reply.
  virtual void clearEntries() = 0;

  // Each listing asked for gets a number; a reply whose number is no longer
  // current belongs to a folder the user has left, and is dropped.
  uint64_t beginListing() { return ++listing_; }
  bool isCurrentListing(uint64_t listing) const { return listing == listing_; }
  // How to stop the listing just begun, with its further pages and retries:
  // a screen that is left asks the service nothing more.
  void holdListing(std::function<void()> cancel) { cancelListing_ = std::move(cancel); }

  // The walk starts over at `rootId`.
  void resetWalk(const std::string& rootId);
  // Signed out: the walk is back at `rootId` with no rows (no back row
  // either, which would list a folder without the account), and the listing
  // under way stops and answers nothing.
  void showSignedOut(const std::string& rootId);
  void setIsRoot(bool root) { isRoot_ = root; }
  void setAccountTitle(const std::string& title);
  void setNetworkActivity(bool on);

  // Shows the download alert and makes the private file in Temp that the
  // download streams into; none, after saying so, when it cannot be made.
  std::optional<std::filesystem::path> startDownload();
  // Shows in the download alert how much has arrived.
  void downloadProgressed(uint64_t received, uint64_t expected);
  // Gives the finished download its name in Temp (see
  // CloudServicesHelper::moveIntoTemp), closes the download alert and prints
  // the file.
  void downloadFinished(const std::string& name, bool replacing);
  // Closes the download alert, drops what arrived and says what went wrong,
  // once: the list can be tapped again at once.
  void downloadFailed(const std::string& title, const std::string& message,
                      const std::optional<std::string>& button = std::nullopt);
  // The listing under way failed: the activity indicator goes, the rows stay
  // as they were, and the user reads why.
  void listingFailed(const std::string& title, const std::string& message,
                     const std::optional<std::string>& button = std::nullopt);
  // Removes the file of a download that will not finish.
  void discardDownload();
  void showUnsupportedFileAlert();
  // An alert with one button; "button.ok" unless `button` is given.
  void showError(const std::string& title, const std::string& message,
                 const std::optional<std::string>& button = std::nullopt);

  template <class T>
  std::weak_ptr<T> weakSelf() {
    return std::static_pointer_cast<T>(shared());
  }

 private:
  // Starts a new listing with no rows but the back row.
  void showEmptyFolder();
  // Stops the running download, if any, and drops what arrived.
  void stopDownload();

  std::string serviceWord_;
  std::optional<std::filesystem::path> downloadFile_;
  uint64_t listing_ = 0;
  std::function<void()> cancelListing_;
  std::shared_ptr<AlphaButton> accountButton_;
  std::shared_ptr<ui::AlertView> downloadAlert_;
  std::shared_ptr<ui::AlertView> messageAlert_;
  bool isRoot_ = true;
  int screenCounter_ = 0;
  std::vector<std::string> backWay_;
};

}  // namespace quorlane
