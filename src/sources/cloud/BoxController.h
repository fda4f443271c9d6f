#pragma once
// Box: the screen of a storage service without a client behind it. It shows
// the browser's header and an empty list; signing in, listing and
// downloading do nothing.

#include <string>
#include <vector>

#include "sources/cloud/CloudBrowserController.h"

namespace quorlane {

class BoxController : public CloudBrowserController {
 public:
  static constexpr const char* kRootId = "0";

  BoxController() : CloudBrowserController("box_cloud") {}

  void viewDidLoad() override;
  bool isAuthorized() const { return isAuthorized_; }
  void btnLogin_Touched();
  void signIn() {}
  void signOut() { isAuthorized_ = false; }
  void getFolderItemsWithID(const std::string& folderId);
  void downloadFileWithID(const std::string&, const std::string&) {}

  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {}
  void alertView_clickedButtonAtIndex(ui::AlertView&, int) override {}

 public:
  size_t entryCount() const override { return 0; }
  std::string entryTitle(size_t) const override { return {}; }
  std::string entryIcon(size_t) const override { return {}; }
  bool entryIsFolder(size_t) const override { return false; }
  std::string entryFolderId(size_t) const override { return {}; }

 protected:
  void loadFolder(const std::string& folderId) override { getFolderItemsWithID(folderId); }
  void downloadEntry(size_t) override {}
  void cancelDownload() override {}
  void clearEntries() override {}

 private:
  bool isAuthorized_ = false;
};

}  // namespace quorlane
