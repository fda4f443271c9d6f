#include "sources/photos/FacebookHelper.h"

#include <cstdlib>


#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PngCodec.h"
#include "platform/kits/facebook/FacebookClient.h"

namespace quorlane {

namespace {
const std::vector<std::string> kReadPermissions = {"public_profile", "user_photos"};

kits::FacebookClient& client() { return kits::FacebookClient::shared(); }

// Decodes downloaded bytes on the worker pool and answers on the main thread.
void decodeOffMain(std::vector<uint8_t> bytes, std::function<void(gfx::Image)> answer) {
  dispatch::global([bytes = std::move(bytes), answer = std::move(answer)]() mutable {
    gfx::Image image = gfx::ImageDecoder::decode(bytes);
    dispatch::main([image = std::move(image), answer = std::move(answer)] { answer(image); });
  });
}
}  // namespace

std::shared_ptr<FacebookHelper> FacebookHelper::instance() {
  static std::shared_ptr<FacebookHelper> helper = std::make_shared<FacebookHelper>();
  return helper;
}

bool FacebookHelper::sessionIsOpen() { return client().currentAccessToken().has_value(); }

void FacebookHelper::application_didFinishLaunching() { client().application_didFinishLaunching(); }

bool FacebookHelper::application_openURL(const std::string& url) { return client().application_openURL(url); }

void FacebookHelper::startAuthorization() {
  std::weak_ptr<FacebookHelper> weakSelf = weak_from_this();
  client().logIn(kReadPermissions, Utils::topMostController(), [weakSelf](const kits::FacebookLoginResult& result) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (result.error) return self->finalize(*result.error);
    if (result.cancelled) return self->finalize(std::string(kCancelledMessage));
    self->loadCurrentProfile();
  });
}

void FacebookHelper::loadCurrentProfile() {
  std::weak_ptr<FacebookHelper> weakSelf = weak_from_this();
  client().loadCurrentProfile(
      kProfilePictureSize, [weakSelf](const std::optional<kits::FacebookProfile>& profile,
                                      const std::optional<std::string>& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (error || !profile) {
          QLOG_ERROR("Getting current profile error: {}", error.value_or("no profile"));
          return self->finalize(std::nullopt);
        }
        if (auto settings = globals().settings) settings->setFacebookName(profile->name);
        if (profile->pictureURL.empty()) return self->finalize(std::nullopt);
        client().download(profile->pictureURL, [weakSelf](const std::optional<std::vector<uint8_t>>& bytes,
                                                          const std::optional<std::string>& downloadError) {
          auto self = weakSelf.lock();
          if (!self) return;
          if (!bytes) {
            QLOG_WARN("Profile picture not loaded: {}", downloadError.value_or(""));
            return self->finalize(std::nullopt);
          }
          decodeOffMain(*bytes, [weakSelf](const gfx::Image& image) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (auto settings = globals().settings; settings && image) {
              settings->setFacebookImage(gfx::PngCodec::encode(image));
            }
            self->finalize(std::nullopt);
          });
        });
      });
}

void FacebookHelper::finalize(const std::optional<std::string>& error) {
  ValueDict info;
  if (error) info["error"] = Value(*error);
  NotificationCenter::defaultCenter().post(kFinishedNotification, this, std::move(info));
}

void FacebookHelper::logout() {
  client().logOut();
  if (auto settings = globals().settings) {
    settings->setFacebookName(std::nullopt);
    settings->setFacebookImage(std::nullopt);
  }
}

std::shared_ptr<HttpTask> FacebookHelper::requestAlbums(AlbumsCompletion completion) {
  auto answer = [completion](const nlohmann::json& result, const std::optional<std::string>& error) {
    if (error) return completion(std::nullopt, error);
    nlohmann::json albums = nlohmann::json::array();
    const auto data = result.value("data", nlohmann::json::array());
    for (const auto& album : data) {
      if (!album.is_object()) continue;
      const auto count = album.value("photo_count", nlohmann::json(0));
      if (count.is_number() && count.get<double>() > 0) albums.push_back(album);
    }
    completion(albums, std::nullopt);
  };
  return client().graphRequest("me/albums", {{"fields", "photo_count,name,cover_photo"}}, "GET", std::move(answer));
}

void FacebookHelper::resolveThumbnail(const std::string& coverPhotoId, int index, ThumbnailCompletion completion) {
  client().graphRequest(
      coverPhotoId, {{"fields", "picture"}}, "GET",
      [index, completion](const nlohmann::json& result, const std::optional<std::string>& error) {
        if (error) return completion(gfx::Image(), index, error);
        const auto picture = result.value("picture", nlohmann::json());
        if (!picture.is_string()) return completion(gfx::Image(), index, std::string("The cover has no picture"));
        client().download(picture.get<std::string>(), [index, completion](const std::optional<std::vector<uint8_t>>& bytes,
                                                                          const std::optional<std::string>& fault) {
          if (!bytes) return completion(gfx::Image(), index, fault);
          decodeOffMain(*bytes, [index, completion](const gfx::Image& image) { completion(image, index, std::nullopt); });
        });
      });
}

std::string FacebookHelper::shareLink() {
  const std::string pattern = env::text(kDownloadPageVariable, kDefaultDownloadPage);
  // A locale without a language ("C", "POSIX", none) links to the English page.
  std::string locale = currentLocaleIdentifier(LocaleCategory::Messages);
  if (locale.empty()) locale = kDefaultLocale;
  auto at = pattern.find("%s");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + locale + pattern.substr(at + 2);
}

void FacebookHelper::startShare() { client().showShareDialog(shareLink()); }

}  // namespace quorlane
