#pragma once
// OneDrive: signs in to the account (a kept sign-in is restored by the
// client), walks its folders and prints a file.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kits/onedrive/LiveConnectClient.h"
#include "sources/cloud/CloudBrowserController.h"

namespace quorlane {

class OneDriveController : public CloudBrowserController, public kits::LiveConnectDelegate {
 public:
  static constexpr const char* kRootPath = "/me/skydrive/files";
  static constexpr const char* kDownloadState = "downloadFile";

  OneDriveController() : CloudBrowserController("one_drive") {}

  void viewDidLoad() override;

  const std::shared_ptr<kits::LiveConnectClient>& liveClient() const { return liveClient_; }
  const std::vector<nlohmann::json>& fileList() const { return fileList_; }
  static const std::vector<std::string>& scopes();
  // The item dictionaries of a listing's reply ("data").
  static std::vector<nlohmann::json> itemsOf(const nlohmann::json& result);
  void btnLogin_Touched();
  void updateUI();
  void stratDownloadFileAtPath(const std::string& path, const std::string& fileName);

  void authCompleted_session_userState(kits::LiveConnectSessionStatus status,
                                       const std::optional<std::string>& userState) override;
  void authFailed_userState(const std::string& error, const std::optional<std::string>& userState) override;
  void liveOperationSucceeded(kits::LiveOperation& operation) override;
  void liveOperationFailed_operation(const std::string& error, kits::LiveOperation& operation) override;
  void liveDownloadOperationProgressed(uint64_t bytes, kits::LiveOperation& operation) override;

 public:
  size_t entryCount() const override { return fileList_.size(); }
  std::string entryTitle(size_t index) const override;
  std::string entryIcon(size_t index) const override;
  bool entryIsFolder(size_t index) const override;
  std::string entryFolderId(size_t index) const override;

 protected:
  void loadFolder(const std::string& path) override;
  void downloadEntry(size_t index) override;
  void cancelDownload() override;
  void clearEntries() override;

 private:
  // Asks for the entries at `path`; their reply fills the rows.
  void list(const std::string& path, const std::string& userState);

  std::shared_ptr<kits::LiveConnectClient> liveClient_;
  nlohmann::json resultDictionary_ = nlohmann::json::object();
  std::vector<nlohmann::json> fileList_;
  std::string currentFileName_;
  kits::LiveOperation* currentOperation_ = nullptr;
  // The listing whose reply fills the rows; replies of others are dropped.
  kits::LiveOperation* currentListing_ = nullptr;
  std::vector<std::shared_ptr<kits::LiveOperation>> operations_;
};

}  // namespace quorlane
