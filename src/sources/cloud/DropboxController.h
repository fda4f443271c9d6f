#pragma once
// Dropbox: links the program to an account, walks its folders and prints a
// file. Linking ends in the program's open-URL path, which posts
// "DropBoxSuccess"; the screen then lists the root.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "sources/cloud/CloudBrowserController.h"

namespace quorlane {

class DropboxController : public CloudBrowserController {
 public:
  static constexpr const char* kSuccessNotification = "DropBoxSuccess";

  DropboxController() : CloudBrowserController("dropbox") {}

  void viewDidLoad() override;

  const std::vector<nlohmann::json>& boxFiles() const { return boxFiles_; }
  void btnLogin_Touched();
  void loginSuccess();
  void loadMetadata(const std::string& path);
  void startDownloadFileAtPath(const std::string& path, const std::string& fileName);
  // Opens the authorization page; its redirect goes through the program's
  // open-URL path.
  static void startAuthorization();

 public:
  size_t entryCount() const override { return boxFiles_.size(); }
  std::string entryTitle(size_t index) const override;
  std::string entryIcon(size_t index) const override;
  bool entryIsFolder(size_t index) const override;
  std::string entryFolderId(size_t index) const override;

 protected:
  void loadFolder(const std::string& path) override { loadMetadata(path); }
  void downloadEntry(size_t index) override;
  void cancelDownload() override;
  void clearEntries() override { boxFiles_.clear(); }

 private:
  // The title and message that tell a failed reply.
  static std::pair<std::string, std::string> replyError(const kits::DropboxError& error);

  std::vector<nlohmann::json> boxFiles_;
  std::shared_ptr<kits::ServiceCall> currentDownloadTask_;
  NotificationCenter::Observer successObserver_;
};

}  // namespace quorlane
