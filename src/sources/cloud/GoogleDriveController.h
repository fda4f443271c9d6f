#pragma once
// Google Drive: signs in to Google, walks the folders of the drive and prints
// a file. Photos, PDF and office files are downloaded as they are; Google's
// own documents, presentations and spreadsheets are exported as PDF. A kept
// sign-in whose renewal fails leaves the screen signed out, and the user is
// told why.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kits/google/GoogleService.h"
#include "platform/kits/signin/GoogleSession.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "sources/cloud/CloudBrowserController.h"

namespace quorlane {

class GoogleSignInButton;

class GoogleDriveController : public CloudBrowserController, public kits::GoogleSignInDelegate {
 public:
  static constexpr const char* kRootId = "root";
  static constexpr const char* kScope = "https://www.googleapis.com/auth/drive.readonly";
  static constexpr const char* kExportName = "converted.pdf";

  GoogleDriveController() : CloudBrowserController("google_drive") {}

  void viewDidLoad() override;
  void signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                               const std::optional<std::string>& error) override;

  // The Drive service of the whole run: listings over all pages, retries.
  static kits::GoogleService& driveService();
  static bool isGoogleInternalType(const std::string& mimeType);
  // The name that decides a file's icon and whether it may be fetched.
  static std::string displayName(const nlohmann::json& file);
  // The file resources of a listing's reply.
  static std::vector<nlohmann::json> filesOf(const nlohmann::json& reply);

  const std::vector<nlohmann::json>& driveFiles() const { return driveFiles_; }
  const std::shared_ptr<GoogleSignInButton>& googleSignInButton() const { return googleSignInButton_; }
  void refreshButton();
  void btnSignOut_Touched();
  void loadDriveFilesWithParentID(const std::string& folderId);
  void downloadFile(const nlohmann::json& file);

 public:
  size_t entryCount() const override { return driveFiles_.size(); }
  std::string entryTitle(size_t index) const override;
  std::string entryIcon(size_t index) const override;
  bool entryIsFolder(size_t index) const override;
  std::string entryFolderId(size_t index) const override;

 protected:
  void loadFolder(const std::string& folderId) override { loadDriveFilesWithParentID(folderId); }
  void downloadEntry(size_t index) override { downloadFile(driveFiles_[index]); }
  void cancelDownload() override;
  void clearEntries() override { driveFiles_.clear(); }

 private:
  std::vector<nlohmann::json> driveFiles_;
  kits::GoogleSession session_;
  std::shared_ptr<GoogleSignInButton> googleSignInButton_;
  std::shared_ptr<kits::GoogleTicket> downloadFetcher_;
};

}  // namespace quorlane
