#include "sources/cloud/CloudBrowserController.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/analytics/VNTAnalytics.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/containers/DeviceTraits.h"
#include "sources/cloud/CloudServicesHelper.h"

namespace quorlane {

CloudBrowserController::~CloudBrowserController() {
  // A screen let go without leaving a navigation stops its listing too.
  if (cancelListing_) cancelListing_();
}

void CloudBrowserController::willMoveToParentViewController(ui::ViewController* parent) {
  CustomTableViewController::willMoveToParentViewController(parent);
  if (parent) return;
  // A screen that is left asks the service nothing more and shows nothing.
  if (auto cancel = std::exchange(cancelListing_, nullptr)) cancel();
  if (downloadAlert_ && downloadAlert_->isVisible()) downloadAlert_->dismissWithClickedButtonIndex(1, false);
  stopDownload();
}

void CloudBrowserController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  auto& table = tableView();
  table->setBackgroundColor(ui::Color::rgb255(241, 243, 247));
  double width = view()->width();
  accountButton_ = ui::make<AlphaButton>(ui::Rect{0, 0, width, kHeaderHeight});
  accountButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  accountButton_->setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
  view()->addSubview(accountButton_);
  auto line = ui::make<ui::View>(ui::Rect{0, kHeaderHeight, width, 1});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  line->setBackgroundColor(ui::Color::systemGrayColor());
  view()->addSubview(line);
  ui::Rect frame = table->frame();
  table->setFrame({frame.x(), frame.y() + kHeaderHeight + 1, frame.width(), frame.height() - kHeaderHeight - 1});
  table->setAlwaysBounceVertical(false);
  table->setTableFooterView(ui::make<ui::View>());
  downloadAlert_ = std::make_shared<ui::AlertView>(localized("loading.file.text"), "",
                                                   weakSelf<CloudBrowserController>(),
                                                   localized("loading.file.cancel.text"));
}

void CloudBrowserController::viewWillAppear(bool animated) {
  CustomTableViewController::viewWillAppear(animated);
  VNTAnalytics::log("source_open_" + serviceWord_);
}

void CloudBrowserController::resetWalk(const std::string& rootId) {
  backWay_ = {rootId};
  screenCounter_ = 0;
  isRoot_ = true;
}

void CloudBrowserController::showSignedOut(const std::string& rootId) {
  if (auto cancel = std::exchange(cancelListing_, nullptr)) cancel();
  resetWalk(rootId);
  showEmptyFolder();
  setNetworkActivity(false);
}

void CloudBrowserController::setAccountTitle(const std::string& title) {
  accountButton_->ui::Button::setTitle(title, ui::controlstate::Normal);
}

void CloudBrowserController::setNetworkActivity(bool on) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(on);
}

int CloudBrowserController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return int(entryCount()) + (isRoot_ ? 0 : 1);
}

std::shared_ptr<ui::TableViewCell> CloudBrowserController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    if (DeviceTraits::isTablet()) cell->textLabel()->setTextColor(ui::Color::blackColor());
  }
  bool tablet = DeviceTraits::isTablet();
  if (!isRoot_ && path.row == 0) {
    cell->imageView()->setImage(ui::Image::imageNamed("navigation_back"));
    cell->textLabel()->setText(localized("button.back"));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    return cell;
  }
  size_t index = size_t(path.row - (isRoot_ ? 0 : 1));
  if (index >= entryCount()) return cell;
  cell->imageView()->setImage(ui::Image::imageNamed(entryIcon(index)));
  cell->textLabel()->setTextAlignment(ui::TextAlignment::Left);
  cell->textLabel()->setText(entryTitle(index));
  cell->setAccessoryType(tablet ? ui::TableViewCellAccessoryType::None
                                : ui::TableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

void CloudBrowserController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, false);
  if (!isRoot_ && path.row == 0) {
    if (screenCounter_ <= 0 || size_t(screenCounter_) > backWay_.size()) return;
    std::string folder = backWay_[size_t(screenCounter_ - 1)];
    backWay_.pop_back();
    --screenCounter_;
    isRoot_ = screenCounter_ == 0;
    showEmptyFolder();
    setNetworkActivity(true);
    loadFolder(folder);
    return;
  }
  size_t index = size_t(path.row - (isRoot_ ? 0 : 1));
  if (index >= entryCount()) return;
  if (entryIsFolder(index)) {
    std::string folder = entryFolderId(index);
    backWay_.push_back(folder);
    ++screenCounter_;
    // The back row shows at once, before the folder's reply, and the rows
    // of the folder being left go: a tap meant for them must not reach an
    // entry that moved under it.
    isRoot_ = false;
    showEmptyFolder();
    setNetworkActivity(true);
    loadFolder(folder);
    return;
  }
  downloadEntry(index);
}

void CloudBrowserController::showEmptyFolder() {
  beginListing();
  clearEntries();
  tableView()->reloadData();
}

void CloudBrowserController::alertView_clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  if (&alert != downloadAlert_.get() || buttonIndex != 0) return;
  stopDownload();
}

void CloudBrowserController::stopDownload() {
  cancelDownload();
  discardDownload();
}

std::optional<std::filesystem::path> CloudBrowserController::startDownload() {
  discardDownload();
  downloadFile_ = CloudServicesHelper::createDownloadFile();
  if (!downloadFile_) {
    showError(localized("cloud.save-failed.title"), localized("cloud.save-failed.message"));
    return std::nullopt;
  }
  downloadAlert_->setMessage("");
  downloadAlert_->show();
  return downloadFile_;
}

void CloudBrowserController::downloadProgressed(uint64_t received, uint64_t expected) {
  if (!downloadFile_) return;
  constexpr double kMegabyte = 1024.0 * 1024.0;
  char text[64];
  if (expected > 0) {
    std::snprintf(text, sizeof text, "%d %%", int(std::min<uint64_t>(received, expected) * 100 / expected));
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", double(received) / kMegabyte);
  }
  downloadAlert_->setMessage(std::string(text));
}

void CloudBrowserController::downloadFinished(const std::string& name, bool replacing) {
  auto file = std::exchange(downloadFile_, std::nullopt);
  if (downloadAlert_->isVisible()) downloadAlert_->dismissWithClickedButtonIndex(1, true);
  auto path = file ? CloudServicesHelper::moveIntoTemp(name, *file, replacing) : std::nullopt;
  if (!path) return showError(localized("cloud.save-failed.title"), localized("cloud.save-failed.message"));
  CloudServicesHelper::shared().openDocumentAtPath(*path);
}

void CloudBrowserController::downloadFailed(const std::string& title, const std::string& message,
                                            const std::optional<std::string>& button) {
  discardDownload();
  // The download alert goes first: the failure shows at once, not queued
  // behind an alert that would wait for good.
  if (downloadAlert_->isVisible()) downloadAlert_->dismissWithClickedButtonIndex(1, true);
  showError(title, message, button);
}

void CloudBrowserController::listingFailed(const std::string& title, const std::string& message,
                                           const std::optional<std::string>& button) {
  setNetworkActivity(false);
  showError(title, message, button);
}

void CloudBrowserController::discardDownload() {
  auto file = std::exchange(downloadFile_, std::nullopt);
  std::error_code ignored;
  if (file) std::filesystem::remove(*file, ignored);
}

void CloudBrowserController::showUnsupportedFileAlert() {
  showError(localized("unsupported.file.title"), localized("unsupported.file.message"));
}

void CloudBrowserController::showError(const std::string& title, const std::string& message,
                                       const std::optional<std::string>& button) {
  messageAlert_ = std::make_shared<ui::AlertView>(title, message, weakSelf<CloudBrowserController>(),
                                                  button.value_or(localized("button.ok")));
  messageAlert_->show();
}

}  // namespace quorlane
