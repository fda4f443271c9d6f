#pragma once
// The application's one way to the social network: login with the photo
// permissions, the signed-in user's name and picture in the settings, the
// album list with cover pictures, and the share dialog for the product's
// download page. Screens hear the end of a login through
// "FACEBOOKHELPER_FINISHED" (user info "error" on failure). Main thread only.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/http/HttpClient.h"
#include "platform/graphics/Image.h"

namespace quorlane {

class FacebookHelper : public std::enable_shared_from_this<FacebookHelper> {
 public:
  static constexpr const char* kFinishedNotification = "FACEBOOKHELPER_FINISHED";
  static constexpr const char* kCancelledMessage = "Access to accounts denied by user";
  // The product's download page; "%s" takes the locale.
  static constexpr const char* kDownloadPageVariable = "QUORLANE_DOWNLOAD_PAGE";
  static constexpr const char* kDefaultDownloadPage = "http://www.quorlane.com/download.php?locale=%s";
  // The download page's locale when the user's names none.
  static constexpr const char* kDefaultLocale = "en";
  static constexpr int kProfilePictureSize = 100;

  using AlbumsCompletion =
      std::function<void(const std::optional<nlohmann::json>& albums, const std::optional<std::string>& error)>;
  using ThumbnailCompletion =
      std::function<void(const gfx::Image& image, int index, const std::optional<std::string>& error)>;

  static std::shared_ptr<FacebookHelper> instance();
  static bool sessionIsOpen();

  // Launch and open-URL steps of the application delegate.
  static void application_didFinishLaunching();
  static bool application_openURL(const std::string& url);

  void startAuthorization();
  void loadCurrentProfile();
  void logout();
  // The albums holding at least one photo, in reply order; cancelling the
  // task ends the request without an answer.
  std::shared_ptr<HttpTask> requestAlbums(AlbumsCompletion completion);
  // The cover picture of one album row.
  void resolveThumbnail(const std::string& coverPhotoId, int index, ThumbnailCompletion completion);
  void startShare();
  // The download page address for the current locale.
  static std::string shareLink();

 private:
  void finalize(const std::optional<std::string>& error);
};

}  // namespace quorlane
