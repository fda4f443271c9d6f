#include "sources/cloud/iCloudController.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/util/InboxCopies.h"
#include "core/util/Utils.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/FilePickerController.h"
#include "platform/ui/NavigationController.h"
#include "printing/manager/PrintManager.h"
#include "sources/cloud/CloudServicesHelper.h"

namespace quorlane {

const std::set<std::string>& iCloudController::documentTypes() {
  static const std::set<std::string> types = uttype::printableExtensions();
  return types;
}

std::filesystem::path iCloudController::pickerFolder() {
  if (auto folder = env::text("QUORLANE_PICKER_FOLDER")) return *folder;
  return std::filesystem::path(env::text("HOME", "/")) / "Documents";
}

void iCloudController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setTitle("iCloud Drive");
  double width = view()->width();
  btnLogin_ = ui::make<AlphaButton>(ui::Rect{0, 0, width, 60});
  btnLogin_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  btnLogin_->ui::Button::setTitle(localized("iCloud.selectFile.title"), ui::controlstate::Normal);
  btnLogin_->setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
  std::weak_ptr<iCloudController> weak = std::static_pointer_cast<iCloudController>(shared());
  btnLogin_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->myAction();
      },
      ui::controlevent::TouchUpInside);
  view()->addSubview(btnLogin_);
  auto line = ui::make<ui::View>(ui::Rect{0, 60, width, 1});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  line->setBackgroundColor(ui::Color::systemGrayColor());
  view()->addSubview(line);
}

void iCloudController::viewWillAppear(bool animated) {
  CustomViewController::viewWillAppear(animated);
  VNTAnalytics::log("source_open_icloud_drive");
}

void iCloudController::myAction() {
  std::weak_ptr<iCloudController> weak = std::static_pointer_cast<iCloudController>(shared());
  auto picker = std::make_shared<ui::FilePickerController>(
      pickerFolder(), documentTypes(), false, [weak](std::vector<std::filesystem::path> picked) {
        auto self = weak.lock();
        if (self && !picked.empty()) self->documentPicker_didPickDocumentAtURL(picked.front());
      });
  auto container = std::make_shared<ui::NavigationController>(picker);
  if (auto top = Utils::topMostController()) top->presentViewController(container, true);
}

void iCloudController::documentPicker_didPickDocumentAtURL(const std::filesystem::path& picked) {
  // The picker's import: a copy of the program's own, never the original.
  // The copy is the user's own: owner only, and named only once it is whole.
  std::string problem;
  auto imported = InboxCopies::copy(picked, Paths::inbox(), problem);
  if (!imported) {
    QLOG_ERROR("cannot copy {}: {}", picked.string(), problem);
    Utils::alertError(localized("cloud.pick-failed"));
    return;
  }
  if (pendingCopy_) abandonPick(*pendingCopy_);
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  pendingCopy_ = *imported;
  // The pick takes its place among the openings now, not when the timer
  // fires: whatever the user opens after it stays open. What ends that
  // place drops this pick's copy only: the opening that ends it may be the
  // next pick's, whose copy waits now.
  std::weak_ptr<iCloudController> weak = std::static_pointer_cast<iCloudController>(shared());
  if (auto manager = globals().printManager) {
    manager->beginOpening([weak, copy = *imported] {
      if (auto self = weak.lock()) self->abandonPick(copy);
    });
  }
  // Like a delayed perform, the screen is kept until the file is opened.
  auto self = std::static_pointer_cast<iCloudController>(shared());
  openTimer_ = Timer(std::chrono::milliseconds(int(kOpenDelay * 1000)), [self] {
    // Taken first: the opening below abandons this pick's own place.
    if (auto copy = std::exchange(self->pendingCopy_, std::nullopt)) self->openDocumentAtPath(*copy);
  });
}

void iCloudController::abandonPick(std::filesystem::path copy) {
  if (pendingCopy_ != copy) return;  // opened already, or abandoned
  pendingCopy_.reset();
  QLOG_INFO("{} is not opened: a document opened after it is", copy.string());
  openTimer_.cancel();
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  std::error_code ignored;
  std::filesystem::remove(copy, ignored);
}

void iCloudController::openDocumentAtPath(const std::filesystem::path& path) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  CloudServicesHelper::shared().openDocumentAtPath(path);
}

}  // namespace quorlane
