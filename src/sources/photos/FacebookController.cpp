#include "sources/photos/FacebookController.h"

#include <utility>

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/views/TableHeaderView.h"
#include "sources/photos/AlbumRow.h"
#include "sources/photos/FacebookHelper.h"
#include "sources/photos/FacebookThumbnailCache.h"
#include "sources/photos/GalleryImagesController.h"

namespace quorlane {

namespace {
constexpr double kButtonWidth = 200;
constexpr double kButtonHeight = 32;
}  // namespace

void FacebookController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  VNTAnalytics::log("source_open_facebook");
  setTitle(localized("facebook.title"));
  placeTableBelowBand(kLoginBand);

  std::weak_ptr<FacebookController> weak = std::static_pointer_cast<FacebookController>(shared());
  const double x = DeviceTraits::isTablet() ? 20 : (view()->width() - kButtonWidth) / 2;
  loginButton_ = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect{x, 15, kButtonWidth, kButtonHeight});
  loginButton_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnLogin_Touched();
      },
      ui::controlevent::TouchUpInside);
  view()->addSubview(loginButton_);
  ivLogin_ = ui::make<ui::ImageView>(ui::Rect{0, 9, 42, 42});
  view()->addSubview(ivLogin_);

  finishedObserver_ = NotificationCenter::defaultCenter().addObserver(
      FacebookHelper::kFinishedNotification, nullptr, [weak](const Notification& note) {
        if (auto self = weak.lock()) self->facebookHelper_Finished(note);
      });
  refreshLogin();
  if (FacebookHelper::sessionIsOpen()) loadAlbums();
}

void FacebookController::refreshLogin() {
  const bool signedIn = FacebookHelper::sessionIsOpen();
  loginButton_->setTitle(localized(signedIn ? "facebook.logout" : "facebook.login"), ui::controlstate::Normal);
  std::shared_ptr<const ui::Image> picture;
  auto settings = globals().settings;
  if (signedIn && settings) {
    if (auto bytes = settings->facebookImage()) {
      if (auto image = gfx::ImageDecoder::decode(*bytes)) {
        picture = std::make_shared<const ui::Image>(image, ui::Device::current().screenScale());
      }
    }
  }
  ivLogin_->setImage(picture);
}

void FacebookController::startAuthorization() {
  authorizing_ = true;
  refreshLogin();
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  FacebookHelper::instance()->startAuthorization();
}

void FacebookController::facebookHelper_Finished(const Notification& note) {
  if (!authorizing_) return;
  authorizing_ = false;
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  auto error = note.userInfo.find("error");
  if (error != note.userInfo.end()) {
    const std::string* text = error->second.string();
    Utils::alertError(text ? *text : std::string());
    refreshLogin();
    return;
  }
  refreshLogin();
  loadAlbums();
}

void FacebookController::willMoveToParentViewController(ui::ViewController* parent) {
  CustomTableViewController::willMoveToParentViewController(parent);
  if (!parent) stopAlbums();
}

void FacebookController::loadAlbums() {
  stopAlbums();
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  albumsRequest_ = FacebookHelper::instance()->requestAlbums(
      whileShown([this](const std::optional<nlohmann::json>& albums, const std::optional<std::string>& error) {
        albumsRequest_.reset();
        ui::Application::shared().setNetworkActivityIndicatorVisible(false);
        if (error || !albums) return Utils::alertError(error.value_or(""));
        albums_ = *albums;
        tableView()->reloadData();
      }));
}

void FacebookController::stopAlbums() {
  ++albumsListing_;
  auto request = std::exchange(albumsRequest_, nullptr);
  if (!request) return;
  request->cancel();
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void FacebookController::btnLogin_Touched() {
  if (!FacebookHelper::sessionIsOpen()) {
    startAuthorization();
    return;
  }
  std::string message = localized("facebook.confirm-logout");
  alertView_ = std::make_shared<ui::AlertView>(message, std::nullopt,
                                               std::static_pointer_cast<FacebookController>(shared()),
                                               localized("button.cancel"), std::vector<std::string>{localized("button.ok")});
  alertView_->show();
}

void FacebookController::alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
  if (buttonIndex >= 0 && buttonIndex != alert.cancelButtonIndex()) logout();
  alertView_.reset();
}

void FacebookController::logout() {
  // Nothing the signed-out account asked for is shown or asked any further.
  stopAlbums();
  FacebookHelper::instance()->logout();
  albums_ = nlohmann::json::array();
  refreshLogin();
  tableView()->reloadData();
  // No album of the old account stays in the detail pane.
  if (DeviceTraits::isTablet()) pushDetailController(std::make_shared<CustomViewController>());
}

int FacebookController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(albums_.size()); }

std::optional<double> FacebookController::tableView_heightForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::preferredHeight();
}

std::shared_ptr<ui::View> FacebookController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::headerWithWidth(view()->width(), localized("facebook.albums"));
}

std::shared_ptr<ui::TableViewCell> FacebookController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
  const auto& album = albums_[size_t(path.row)];
  auto cell = AlbumRow::cell(table, "baseCellId", album.value("name", ""));
  std::string cover;
  if (album.contains("cover_photo") && album["cover_photo"].is_object()) cover = album["cover_photo"].value("id", "");
  if (cover.empty()) return cell;
  FacebookHelper::instance()->resolveThumbnail(
      cover, path.row,
      whileShown([this, listing = albumsListing_](const gfx::Image& image, int index, const std::optional<std::string>&) {
        if (listing == albumsListing_) AlbumRow::setPicture(*tableView(), index, image);
      }));
  return cell;
}

void FacebookController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  const auto& album = albums_[size_t(path.row)];
  auto grid = GalleryImagesController::initWithCache(FacebookThumbnailCache::initWithAlbumId(album.value("id", "")));
  grid->setTitle(album.value("name", ""));
  grid->setContentSubType(std::string("facebook"));
  pushDetailController(grid);
  if (!DeviceTraits::isTablet()) table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
