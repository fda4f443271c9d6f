#include "sources/cloud/DropboxController.h"

#include "core/DocumentOpener.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/signin/ServiceCall.h"
#include "platform/ui/TableView.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "screens/online/SignInWebController.h"

namespace quorlane {

void DropboxController::viewDidLoad() {
  CloudBrowserController::viewDidLoad();
  setTitle("Dropbox");
  resetWalk("");
  auto weak = weakSelf<DropboxController>();
  successObserver_ = NotificationCenter::defaultCenter().addObserver(kSuccessNotification, nullptr,
                                                                    [weak](const Notification&) {
                                                                      if (auto self = weak.lock()) self->loginSuccess();
                                                                    });
  accountButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnLogin_Touched();
      },
      ui::controlevent::TouchUpInside);
  if (kits::DropboxClient::shared().isLinked()) {
    setAccountTitle(localized("logout.button.text"));
    setNetworkActivity(true);
    loadMetadata("");
  } else {
    setAccountTitle(localized("login.button.text"));
  }
}

void DropboxController::btnLogin_Touched() {
  auto& client = kits::DropboxClient::shared();
  if (!client.isLinked()) return startAuthorization();
  client.unlink();
  setAccountTitle(localized("login.button.text"));
  showSignedOut("");
}

void DropboxController::startAuthorization() {
  auto& client = kits::DropboxClient::shared();
  auto authorization = client.beginAuthorization();
  if (!authorization) return;
  // The redirect takes the way every link takes, which announces the link.
  SignInWebController::present(*authorization, client.redirectScheme() + "://",
                               [](const std::optional<std::string>& redirect) {
                                 auto opener = DocumentOpener::shared();
                                 if (!redirect || !opener || !opener->openURL(*redirect)) {
                                   kits::DropboxClient::shared().cancelAuthorization();
                                 }
                               });
}

void DropboxController::loginSuccess() {
  setAccountTitle(localized("logout.button.text"));
  setNetworkActivity(true);
  resetWalk("");
  loadMetadata("");
}

void DropboxController::loadMetadata(const std::string& path) {
  setIsRoot(path.empty());
  auto weak = weakSelf<DropboxController>();
  uint64_t listing = beginListing();
  auto call = kits::DropboxClient::shared().listFolder(
      path, [weak, listing](const std::vector<nlohmann::json>& entries, const std::optional<kits::DropboxError>& error) {
        auto self = weak.lock();
        if (!self || !self->isCurrentListing(listing)) return;
        if (error) {
          auto [title, message] = replyError(*error);
          return self->listingFailed(title, message);
        }
        self->boxFiles_ = entries;
        self->setNetworkActivity(false);
        self->tableView()->reloadData();
      });
  holdListing([call] { call->cancel(); });
}

void DropboxController::startDownloadFileAtPath(const std::string& path, const std::string& fileName) {
  if (!CloudServicesHelper::shared().canStartDownloadFileWithType(path)) return showUnsupportedFileAlert();
  auto destination = startDownload();
  if (!destination) return;
  currentDownloadTask_ = kits::DropboxClient::shared().download(
      path, *destination,
      whileShown([this](uint64_t received, uint64_t expected) { downloadProgressed(received, expected); }),
      whileShown([this, fileName](const std::optional<kits::DropboxError>& error) {
        currentDownloadTask_.reset();
        if (error) {
          auto [title, message] = replyError(*error);
          return downloadFailed(title, message);
        }
        downloadFinished(fileName, false);
      }));
}

void DropboxController::cancelDownload() {
  // A cancelled task answers nothing: it ends silently.
  if (currentDownloadTask_) currentDownloadTask_->cancel();
  currentDownloadTask_.reset();
}

std::pair<std::string, std::string> DropboxController::replyError(const kits::DropboxError& error) {
  if (error.kind == kits::DropboxError::Kind::Route) return {"Route error", "Invalid path: " + error.description};
  return {"Network error", error.description};
}

void DropboxController::downloadEntry(size_t index) {
  startDownloadFileAtPath(kits::stringField(boxFiles_[index], "path_lower"), kits::stringField(boxFiles_[index], "name"));
}

std::string DropboxController::entryTitle(size_t index) const { return kits::stringField(boxFiles_[index], "name"); }

std::string DropboxController::entryIcon(size_t index) const {
  return CloudServicesHelper::shared().nameForImage(kits::stringField(boxFiles_[index], "path_lower"));
}

bool DropboxController::entryIsFolder(size_t index) const { return kits::stringField(boxFiles_[index], ".tag") == "folder"; }

std::string DropboxController::entryFolderId(size_t index) const { return kits::stringField(boxFiles_[index], "path_lower"); }

}  // namespace quorlane
