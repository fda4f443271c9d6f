#include "sources/cloud/OneDriveController.h"

#include <algorithm>

#include "platform/kits/signin/ServiceCall.h"
#include "platform/kits/signin/OAuth.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/ui/TableView.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "screens/online/SignInWebController.h"

namespace quorlane {

const std::vector<std::string>& OneDriveController::scopes() {
  static const std::vector<std::string> list = {"wl.signin", "wl.skydrive", "wl.offline_access"};
  return list;
}

std::vector<nlohmann::json> OneDriveController::itemsOf(const nlohmann::json& result) {
  return CloudServicesHelper::objectsIn(result, "data");
}

void OneDriveController::viewDidLoad() {
  CloudBrowserController::viewDidLoad();
  setTitle("OneDrive");
  resetWalk(kRootPath);
  setAccountTitle(localized("loading.file.text"));
  auto weak = weakSelf<OneDriveController>();
  accountButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnLogin_Touched();
      },
      ui::controlevent::TouchUpInside);
  liveClient_ = kits::LiveConnectClient::create(weakSelf<OneDriveController>());
}

void OneDriveController::btnLogin_Touched() {
  if (liveClient_->hasSession()) {
    liveClient_->logout();
    setAccountTitle(localized("login.button.text"));
    showSignedOut(kRootPath);
    return;
  }
  auto authorization = liveClient_->beginAuthorization(scopes());
  if (!authorization) return;
  std::weak_ptr<kits::LiveConnectClient> client = liveClient_;
  SignInWebController::present(*authorization, kits::LiveConnectClient::kRedirectURI,
                               [client](const std::optional<std::string>& redirect) {
                                 auto live = client.lock();
                                 if (live && (!redirect || !live->handleRedirectURL(*redirect))) {
                                   live->cancelAuthorization();
                                 }
                               });
}

void OneDriveController::updateUI() {
  if (liveClient_->hasSession()) {
    setAccountTitle(localized("logout.button.text"));
    setNetworkActivity(true);
    list(kRootPath, "root");
  } else {
    setNetworkActivity(false);
    setAccountTitle(localized("login.button.text"));
  }
}

void OneDriveController::authCompleted_session_userState(kits::LiveConnectSessionStatus,
                                                         const std::optional<std::string>&) {
  updateUI();
}

void OneDriveController::authFailed_userState(const std::string& error, const std::optional<std::string>&) {
  QLOG_ERROR("Error: {}", error);
  // Without this the button would say "loading" for good after a failed restore.
  if (!liveClient_->hasSession()) setAccountTitle(localized("login.button.text"));
}

void OneDriveController::liveOperationSucceeded(kits::LiveOperation& operation) {
  std::erase_if(operations_, [&](const auto& op) { return op.get() == &operation; });
  if (operation.userState() == std::string(kDownloadState)) {
    if (currentOperation_ != &operation) return;  // cancelled
    currentOperation_ = nullptr;
    downloadFinished(currentFileName_, false);
    return;
  }
  if (currentListing_ != &operation) return;  // a folder the user has left
  currentListing_ = nullptr;
  if (operation.userState() == std::string(kRootPath)) setIsRoot(true);
  resultDictionary_ = operation.result();
  fileList_ = itemsOf(resultDictionary_);
  tableView()->reloadData();
  setNetworkActivity(false);
}

void OneDriveController::liveOperationFailed_operation(const std::string& error, kits::LiveOperation& operation) {
  QLOG_ERROR("error: {}", error);
  bool download = operation.userState() == std::string(kDownloadState);
  std::erase_if(operations_, [&](const auto& op) { return op.get() == &operation; });
  // Only the listing that fills the rows and the running download are told;
  // a folder the user has left and a cancelled download end silently.
  if (currentListing_ == &operation) {
    currentListing_ = nullptr;
    return listingFailed("Error", error);
  }
  if (!download || currentOperation_ != &operation) return;
  currentOperation_ = nullptr;
  downloadFailed("Error", error);
}

void OneDriveController::liveDownloadOperationProgressed(uint64_t bytes, kits::LiveOperation& operation) {
  // The operation of a new download replaces that of an earlier one.
  if (currentOperation_ != &operation) {
    currentOperation_ = &operation;
    return;
  }
  downloadProgressed(bytes, 0);
}

void OneDriveController::stratDownloadFileAtPath(const std::string& path, const std::string& fileName) {
  currentFileName_ = fileName;
  if (!CloudServicesHelper::shared().canStartDownloadFileWithType(fileName)) return showUnsupportedFileAlert();
  auto destination = startDownload();
  if (!destination) return;
  operations_.push_back(liveClient_->downloadFromPath(path, *destination, std::string(kDownloadState)));
}

void OneDriveController::cancelDownload() {
  if (!currentOperation_) return;
  currentOperation_->cancel();
  auto* cancelled = currentOperation_;
  currentOperation_ = nullptr;
  std::erase_if(operations_, [&](const auto& held) { return held.get() == cancelled; });
}

void OneDriveController::loadFolder(const std::string& path) {
  // A listing carries its path as user state: the root's reply marks the root.
  list(path, path);
}

void OneDriveController::list(const std::string& path, const std::string& userState) {
  auto operation = liveClient_->getWithPath(path, userState);
  operations_.push_back(operation);
  currentListing_ = operation.get();
  holdListing([operation] { operation->cancel(); });
}

void OneDriveController::clearEntries() {
  resultDictionary_ = nlohmann::json::object();
  fileList_.clear();
}

void OneDriveController::downloadEntry(size_t index) {
  stratDownloadFileAtPath("/" + kits::formEncode(kits::stringField(fileList_[index], "id")) + "/content",
                          kits::stringField(fileList_[index], "name"));
}

std::string OneDriveController::entryTitle(size_t index) const { return kits::stringField(fileList_[index], "name"); }

std::string OneDriveController::entryIcon(size_t index) const {
  return CloudServicesHelper::shared().nameForImage(kits::stringField(fileList_[index], "name"));
}

bool OneDriveController::entryIsFolder(size_t index) const {
  return CloudServicesHelper::shared().isFolder(kits::stringField(fileList_[index], "type"));
}

std::string OneDriveController::entryFolderId(size_t index) const {
  return "/" + kits::formEncode(kits::stringField(fileList_[index], "id")) + "/files";
}

}  // namespace quorlane
