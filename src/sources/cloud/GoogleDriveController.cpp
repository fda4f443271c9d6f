#include "sources/cloud/GoogleDriveController.h"

#include "platform/kits/signin/ServiceCall.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/ui/TableView.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "sources/cloud/GoogleSignInButton.h"

namespace quorlane {

namespace {

// A folder identifier inside a Drive query's quotes.
std::string quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

kits::GoogleService& GoogleDriveController::driveService() {
  static kits::GoogleService* service = [] {
    auto* made = new kits::GoogleService();
    made->setShouldFetchNextPages(true);
    made->setRetryEnabled(true);
    return made;
  }();
  return *service;
}

bool GoogleDriveController::isGoogleInternalType(const std::string& mimeType) {
  return mimeType.find("vnd.google-apps.document") != std::string::npos ||
         mimeType.find("vnd.google-apps.presentation") != std::string::npos ||
         mimeType.find("vnd.google-apps.spreadsheet") != std::string::npos;
}

std::string GoogleDriveController::displayName(const nlohmann::json& file) {
  std::string type = kits::stringField(file, "mimeType");
  if (type.find("vnd.google-apps.document") != std::string::npos) return "file.doc";
  if (type.find("vnd.google-apps.presentation") != std::string::npos) return "file.ppt";
  if (type.find("vnd.google-apps.spreadsheet") != std::string::npos) return "file.xls";
  return kits::stringField(file, "name");
}

std::vector<nlohmann::json> GoogleDriveController::filesOf(const nlohmann::json& reply) {
  return CloudServicesHelper::objectsIn(reply, "files");
}

void GoogleDriveController::viewDidLoad() {
  CloudBrowserController::viewDidLoad();
  setTitle("Google Drive");
  auto weak = weakSelf<GoogleDriveController>();
  accountButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnSignOut_Touched();
      },
      ui::controlevent::TouchUpInside);
  accountButton()->setAlpha(0);
  googleSignInButton_ = ui::make<GoogleSignInButton>(ui::Rect{0, 6, view()->width(), 48});
  googleSignInButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  googleSignInButton_->setAlpha(0);
  view()->addSubview(googleSignInButton_);
  resetWalk(kRootId);
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  signIn.setDelegate(weak);
  signIn.setScopes({kScope});
  session_.signInSilently();
}

void GoogleDriveController::signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                                                    const std::optional<std::string>& error) {
  auto told = session_.answered(user, error);
  if (!session_.signedIn()) {
    refreshButton();
    if (told) showError("Error", *told, "Ok");
    return;
  }
  driveService().setAuthorizer(user->accessToken);
  refreshButton();
  resetWalk(kRootId);
  setNetworkActivity(true);
  loadDriveFilesWithParentID(kRootId);
}

void GoogleDriveController::refreshButton() {
  auto weak = weakSelf<GoogleDriveController>();
  dispatch::main([weak] {
    auto self = weak.lock();
    if (!self) return;
    auto& header = *self->accountButton();
    if (GoogleSignInButton::showAccountState(header, *self->googleSignInButton_, self->session_)) return;
    self->showSignedOut(kRootId);
  });
}

void GoogleDriveController::btnSignOut_Touched() {
  kits::GoogleSignIn::sharedInstance().signOut();
  refreshButton();
}

void GoogleDriveController::loadDriveFilesWithParentID(const std::string& folderId) {
  std::string query = "'" + quoted(folderId) + "' in parents and trashed=false";
  setNetworkActivity(true);
  auto weak = weakSelf<GoogleDriveController>();
  uint64_t listing = beginListing();
  auto ticket = driveService().executeQuery(
      "/drive/v3/files?q=" + kits::formEncode(query),
      [weak, folderId, listing](const nlohmann::json& reply, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self || !self->isCurrentListing(listing)) return;
        if (error) {
          QLOG_ERROR("loadDriveFilesWithParentID: An error occurred: {}", *error);
          return self->listingFailed("Error", *error, "Ok");
        }
        self->setNetworkActivity(false);
        self->driveFiles_ = filesOf(reply);
        self->setIsRoot(folderId == kRootId);
        self->tableView()->reloadData();
        // The service stopped being followed with pages still to come.
        if (reply.contains("nextPageToken")) {
          self->showError(localized("cloud.listing-cut.title"), localized("cloud.listing-cut.message"));
        }
      },
      "files");
  holdListing([ticket] { ticket->cancel(); });
}

void GoogleDriveController::downloadFile(const nlohmann::json& file) {
  if (!CloudServicesHelper::shared().canStartDownloadFileWithType(displayName(file))) {
    return showUnsupportedFileAlert();
  }
  std::string id = kits::formEncode(kits::stringField(file, "id"));
  bool exported = isGoogleInternalType(kits::stringField(file, "mimeType"));
  std::string url = kits::GoogleService::apiURL() + "/drive/v3/files/" + id +
                    (exported ? "/export?alt=media&mimeType=application/pdf" : "?alt=media");
  std::string name = exported ? std::string(kExportName) : kits::stringField(file, "name");
  auto destination = startDownload();
  if (!destination) return;
  downloadFetcher_ = driveService().download(
      url, *destination,
      whileShown([this](uint64_t received, uint64_t expected) { downloadProgressed(received, expected); }),
      whileShown([this, name, exported](const std::optional<std::string>& error) {
        downloadFetcher_.reset();
        if (error) {
          QLOG_ERROR("downloadFile: An error occurred: {}", *error);
          return downloadFailed("Error", *error, "Ok");
        }
        // Every export is "converted.pdf", the newest replacing the last.
        downloadFinished(name, exported);
      }));
}

void GoogleDriveController::cancelDownload() {
  if (downloadFetcher_) downloadFetcher_->cancel();
  downloadFetcher_.reset();
}

std::string GoogleDriveController::entryTitle(size_t index) const { return kits::stringField(driveFiles_[index], "name"); }

std::string GoogleDriveController::entryIcon(size_t index) const {
  const auto& file = driveFiles_[index];
  return CloudServicesHelper::shared().nameForImage(isRoot() ? displayName(file) : kits::stringField(file, "name"));
}

bool GoogleDriveController::entryIsFolder(size_t index) const {
  return CloudServicesHelper::shared().isFolder(kits::stringField(driveFiles_[index], "mimeType"));
}

std::string GoogleDriveController::entryFolderId(size_t index) const { return kits::stringField(driveFiles_[index], "id"); }

}  // namespace quorlane
