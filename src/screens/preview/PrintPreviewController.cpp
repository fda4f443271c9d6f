/*
 * The print preview screen: a header with a check-all toggle, a selected-page count and a Print
 * button, a horizontal strip of page thumbnails, and the print settings table, placed below the
 * strip or, on a tablet in landscape, in a left column. The page selection lives in the global
 * print manager's excluded and included lists. This screen edits those lists and keeps a copy of
 * what it shows, so it can hand its content back to the manager when another content has taken the
 * manager over. Each reload bumps a generation counter, recomputes the page count and the
 * selection, and rebuilds a scrolled window of thumbnails. The thumbnails are rendered one at a
 * time, and the provider's start and finish bracket each pass through beginPass and endPass.
 */
#include "screens/preview/PrintPreviewController.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/providers/PageProvider.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/controls/SimpleButton.h"
#include "screens/controls/TopbarCheckGraphicButton.h"
#include "screens/controls/TopbarGraphicButton.h"

namespace quorlane {

namespace {
constexpr double kHeaderHeight = 60;
constexpr double kGap = 5;
const ui::Color kStripColor = ui::Color::rgb255(220, 220, 220);
}  // namespace

PrintPreviewController::~PrintPreviewController() {
  // A thumbnail pass cut off by the screen going away still owes a finish.
  endPass();
}

// The thumbnail is 10 shorter than the strip, which leaves kGap above and below it: 230 + 2×5 =
// 240.
double PrintPreviewController::thumbnailHeight() const { return DeviceTraits::isTablet() ? 440 : 230; }
double PrintPreviewController::stripHeight() const { return DeviceTraits::isTablet() ? 450 : 240; }

void PrintPreviewController::viewDidLoad() {
  using namespace ui;
  CustomViewController::viewDidLoad();
  auto& root = view();
  root->setBackgroundColor(Color::rgb255(235, 235, 235));
  // The outer scroll view holds the header, the strip and the settings table, so in the stacked
  // layout all three scroll together.
  scrollView_ = std::make_shared<ScrollView>(root->bounds());
  scrollView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  root->addSubview(scrollView_);

  header_ = std::make_shared<View>(Rect{0, 0, root->width(), kHeaderHeight});
  header_->setBackgroundColor(Color::rgb255(62, 73, 88));
  scrollView_->addSubview(header_);
  auto icon = std::make_shared<ImageView>(Rect{0, (kHeaderHeight - 44) / 2 - 2, 48, 44});
  if (pageProvider_) icon->setImage(Image::imageNamed(pageProvider_->icon()));
  header_->addSubview(icon);

  checkAllBtn_ = make<TopbarCheckGraphicButton>(Rect{icon->right() + 10, (kHeaderHeight - 32) / 2, 32, 32});
  checkAllBtn_->setAccessibilityLabel(localized("preview.check-all"));
  // The handlers hold the screen weakly and cast it back. A tap after the screen is gone does
  // nothing.
  std::weak_ptr<ViewController> weakSelf = shared();
  checkAllBtn_->addTarget(
      [weakSelf](Control&) {
        if (auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock())) self->checkAllBtn_Touched();
      },
      controlevent::TouchUpInside);
  header_->addSubview(checkAllBtn_);

  checkedLabel_ = std::make_shared<Label>(
      Rect{checkAllBtn_->right() + 10, (kHeaderHeight - 34) / 2, root->width() / 2, 34});
  checkedLabel_->setBackgroundColor(Color::clearColor());
  checkedLabel_->setTextColor(Color::whiteColor());
  checkedLabel_->setFont(Font::systemFontOfSize(13));
  header_->addSubview(checkedLabel_);

  printBtn_ = make<TopbarGraphicButton>(Rect{header_->width() - 95, (kHeaderHeight - 32) / 2, 90, 32});
  printBtn_->setAutoresizingMask(autoresizing::FlexibleLeftMargin);
  printBtn_->setTitle(localized("button.print"), controlstate::Normal);
  printBtn_->addTarget(
      [weakSelf](Control&) {
        if (auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock())) self->printBtn_Touched();
      },
      controlevent::TouchUpInside);
  header_->addSubview(printBtn_);

  pagesView_ = std::make_shared<ScrollView>(Rect{0, kHeaderHeight, root->width(), stripHeight()});
  pagesView_->setBackgroundColor(kStripColor);
  // The content size starts equal to the strip's size; reloadPreview sets the real width.
  pagesView_->setContentSize(pagesView_->size());
  // Aliased to the controller's ownership. Scrolling the strip calls updateThumbnails through
  // scrollViewDidScroll.
  pagesView_->setDelegate(std::shared_ptr<ScrollViewDelegate>(shared(), static_cast<ScrollViewDelegate*>(this)));
  scrollView_->addSubview(pagesView_);

  settingsController_ = PrintSettingsController::create();
  settingsController_->setDelegate(
      std::shared_ptr<PrintSettingsControllerDelegate>(shared(), static_cast<PrintSettingsControllerDelegate*>(this)));
  settingsController_->setPageProvider(pageProvider_);
  settingsController_->setExtraSection(pageProvider_ ? pageProvider_->extraSection() : 0);
  settingsController_->setCustomNavigationController(customNavigationController());
  settingsController_->tableView()->setScrollEnabled(false);
  scrollView_->addSubview(settingsController_->tableView());

  // Logs the preview event with the content subtype, or with an empty suffix when there is none.
  if (pageProvider_) VNTAnalytics::log("preview_" + pageProvider_->contentSubType().value_or(""));
  setTitle(localized("preview.title"));

  // Only this handler goes through the main queue. The configure handler below runs directly in
  // the notification callback.
  auto reload = [weakSelf](const Notification&) {
    dispatch::main([weakSelf] {
      auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock());
      if (!self) return;
      // Back to the preview, closing any option list opened over it.
      if (auto navigation = self->customNavigationController()) navigation->popToRootViewControllerAnimated(true);
      self->reloadData();
    });
  };
  printerObserver_ = NotificationCenter::defaultCenter().addObserver("SELECTEDPRINTER_CHANGED", nullptr, reload);
  configureObserver_ = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kRequestingConfigureNotification, nullptr, [weakSelf](const Notification&) {
        auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock());
        if (!self) return;
        // Printer management opens only when the navigation controller is a
        // MainNavigationController; otherwise the notification is ignored.
        if (auto navigation = std::dynamic_pointer_cast<MainNavigationController>(self->customNavigationController())) {
          navigation->openManagePrinters();
        }
      });
}

void PrintPreviewController::viewDidAppear(bool /*animated*/) {
  // The flag is set after the first appearance. Later appearances reload only if the content had
  // to be taken back from the manager.
  if (firstAppear_) {
    // Back from a document opened over this one: the strip is redrawn with
    // this content's own pages.
    if (takeContentBack()) reloadData();
    return;
  }
  firstAppear_ = true;
  reloadData();
}

void PrintPreviewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) {
  // Phones keep one layout, so rotation changes nothing there. On a tablet the layout moves with
  // the rotation, and the reload afterwards rebuilds the thumbnail window for the strip's new
  // width.
  if (!DeviceTraits::isTablet()) return;
  std::weak_ptr<ViewController> weakSelf = shared();
  ui::View::animateWithDuration(
      duration,
      [this, orientation] { layoutSubviewsForPortrait(ui::isPortrait(orientation)); },
      [weakSelf](bool) {
        if (auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock())) self->reloadData();
      });
}

void PrintPreviewController::reloadData() {
  std::weak_ptr<ViewController> weakSelf = shared();
  // Deferred to the main queue and checked against a weak pointer. The settings table is reloaded
  // before the preview, and each call queues its own reload.
  dispatch::main([weakSelf] {
    auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock());
    if (!self) return;
    self->settingsController_->tableView()->reloadData();
    self->reloadPreview();
  });
}

void PrintPreviewController::printSettingsController_ReloadPreview() { reloadData(); }

void PrintPreviewController::reloadPreview() {
  QLOG_INFO("reload preview called");
  auto manager = globals().printManager;
  if (!manager || !pageProvider_) return;
  // The order matters. The manager must serve this provider before its pages are counted, and the
  // generation bump makes callbacks of the previous pass return early. drawing_ is cleared so the
  // new pass need not wait for a stale callback, and the old pass finishes before recalcPage opens
  // a new one.
  takeContentBack();
  ++generation_;
  drawing_ = false;
  // A pass cut off by this reload still owes its finish.
  endPass();
  manager->recalcPage();
  beginPass();
  pageCount_ = pageProvider_->pageCountInRect(manager->printRect());
  rebuildSelection();
  refreshCheckedLabel();
  layoutSubviewsForPortrait(ui::isPortrait(interfaceOrientation()));

  // Example with a step of 175: three pages give a content width of 530, and in a 1024-wide strip
  // the first x is (1024 − 525) / 2 + 5 = 254.5, which centres a short run. When the pages
  // overflow the strip, the first x is kGap.
  double step = thumbnailWidth() + kGap;
  pagesView_->setContentSize({double(pageCount_) * step + kGap, stripHeight()});
  // Every old thumbnail is removed, because the count and the page sizes may have changed.
  for (auto& [page, thumbnail] : thumbnails_) removeThumbnail(thumbnail);
  thumbnails_.clear();
  double firstX = std::max((pagesView_->width() - step * double(pageCount_)) / 2, 0.0) + kGap;
  // The window is built from the first x, the step, the thumbnail width and the page count.
  // updateThumbnails asks it which pages to drop and which to show at the current offset.
  window_.emplace(firstX, step, thumbnailWidth(), pageCount_);
  thumbnailsDrawn_ = 0;
  updateThumbnails();
}

void PrintPreviewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (&scrollView == pagesView_.get()) updateThumbnails();
}

void PrintPreviewController::updateThumbnails() {
  if (!window_) return;
  double offset = pagesView_->contentOffset().x;
  double width = pagesView_->width();
  // Thumbnails far from the visible range are dropped first, then the missing pages in range are
  // built.
  for (auto it = thumbnails_.begin(); it != thumbnails_.end();) {
    if (window_->isFar(it->first, offset, width)) {
      removeThumbnail(it->second);
      it = thumbnails_.erase(it);
    } else {
      ++it;
    }
  }
  if (auto pages = window_->pagesToShow(offset, width)) {
    for (int64_t k = pages->first; k <= pages->second; ++k) {
      if (!thumbnails_.contains(k)) thumbnails_.emplace(k, makeThumbnail(k));
    }
  }
  // Returns at once while a draw is in flight; the running draw's callback continues the chain.
  drawNextPreview();
}

PrintPreviewController::Thumbnail PrintPreviewController::makeThumbnail(int64_t k) {
  double w = thumbnailWidth(), h = thumbnailHeight();
  std::weak_ptr<ViewController> weakSelf = shared();
  auto page = std::make_shared<ui::ImageView>(ui::Rect{window_->xOfPage(k), kGap, w, h});
  // The tag is the page number; setIncludeIcon reads it for the button's label.
  page->setTag(static_cast<int>(k));
  page->setAccessibilityLabel(fmt::format("{} {}", localized("preview.page"), k));
  page->setBackgroundColor(ui::Color::whiteColor());
  page->setContentMode(ui::ContentMode::ScaleAspectFit);
  page->setUserInteractionEnabled(true);
  page->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weakSelf, k](ui::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock())) self->ivPage_TapActivated(k);
  }));
  // The spinner stays until the draw callback removes all subviews of the page view.
  auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  spinner->setCenter({w / 2, h / 2});
  spinner->startAnimating();
  page->addSubview(spinner);
  pagesView_->addSubview(page);

  // Puts the 50×50 round include button in the thumbnail's bottom-right corner: its y is h + kGap
  // − 50, the thumbnail's bottom less 50.
  auto button = ui::make<SimpleButton>(ui::Rect{page->left() + w - 50, h + kGap - 50, 50, 50});
  button->setTag(static_cast<int>(k));
  button->layer().setCornerRadius(25);
  button->setClipsToBounds(true);
  button->addTarget(
      [weakSelf, k](ui::Control&) {
        if (auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock())) self->btnCheck_Touched(k);
      },
      ui::controlevent::TouchUpInside);
  setIncludeIcon(*button, !isExcluded(k));
  pagesView_->addSubview(button);
  // New thumbnails start undrawn, so drawNextPreview picks them up.
  return {page, button, false};
}

void PrintPreviewController::removeThumbnail(const Thumbnail& thumbnail) {
  thumbnail.page->removeFromSuperview();
  thumbnail.include->removeFromSuperview();
}

void PrintPreviewController::rebuildSelection() {
  // Dereferences the manager unchecked; reloadPreview checks it before calling.
  auto manager = globals().printManager;
  auto& excluded = manager->excludedPages();
  auto& included = manager->includedPages();
  auto beyond = [this](int64_t page) { return page > pageCount_ || page < 1; };
  // With nothing excluded, the included list is rewritten as 1 to the page count, in order.
  if (excluded.empty()) {
    included.clear();
    for (int64_t k = 1; k <= pageCount_; ++k) included.push_back(k);
  } else if (pageCount_ != lastPageCount_) {
    // Keep the user's order, drop pages that no longer exist, add new ones.
    std::erase_if(excluded, beyond);
    std::erase_if(included, [&](int64_t page) { return beyond(page) || isExcluded(page); });
    for (int64_t k = 1; k <= pageCount_; ++k) {
      if (!isExcluded(k) && std::find(included.begin(), included.end(), k) == included.end()) included.push_back(k);
    }
  }
  lastPageCount_ = pageCount_;
}

void PrintPreviewController::drawNextPreview() {
  auto manager = globals().printManager;
  if (drawing_ || !manager || !window_) return;
  // The first page on screen that has no image yet, else any near it.
  int64_t firstShown = window_->pagesToShow(pagesView_->contentOffset().x, 0).value_or(std::pair{1, 1}).first;
  auto next = std::find_if(thumbnails_.lower_bound(firstShown), thumbnails_.end(),
                           [](const auto& entry) { return !entry.second.drawn; });
  // Nothing undrawn to the right, so the search wraps to the start of the map.
  if (next == thumbnails_.end()) {
    next = std::find_if(thumbnails_.begin(), thumbnails_.end(), [](const auto& entry) { return !entry.second.drawn; });
  }
  if (next == thumbnails_.end()) {
    // With every thumbnail drawn, the pass ends and the provider is finished.
    endPass();
    return;
  }
  beginPass();
  drawing_ = true;
  int64_t page = next->first;
  auto& view = next->second.page;
  // Captured so that a callback arriving after a reload is ignored.
  uint64_t generation = generation_;
  std::weak_ptr<ViewController> weakSelf = shared();
  // Off the main thread where the content allows it: a Print tapped while
  // the strip fills starts at once.
  manager->resolvePreviewForPage(page, gfx::Size{view->width(), view->height()}, [weakSelf, page, generation](gfx::Image image) {
    auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock());
    // A stale callback leaves drawing_ alone, because the reload already cleared it.
    if (!self || generation != self->generation_) return;
    self->drawing_ = false;
    // A thumbnail dropped while it was drawn is made again when it comes back.
    if (auto it = self->thumbnails_.find(page); it != self->thumbnails_.end()) {
      auto& thumbnail = it->second;
      thumbnail.drawn = true;
      // Removing the subviews drops the spinner. The strip colour shows around the fitted image,
      // or alone when the image is null.
      thumbnail.page->removeAllSubviews();
      thumbnail.page->setBackgroundColor(kStripColor);
      if (!image.isNull()) thumbnail.page->setImage(std::make_shared<ui::Image>(std::move(image), 1.0));
      // Counts drawn thumbnails since the last reload, which resets it to zero.
      ++self->thumbnailsDrawn_;
    }
    // One page per main-queue turn: synchronous providers would otherwise
    // recurse once per page.
    dispatch::main([weakSelf, generation] {
      auto next = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock());
      if (next && generation == next->generation_) next->drawNextPreview();
    });
  });
}

std::vector<int64_t> PrintPreviewController::thumbnailPages() const {
  std::vector<int64_t> pages;
  // The pages come out in the map's key order.
  for (const auto& [page, thumbnail] : thumbnails_) pages.push_back(page);
  return pages;
}

void PrintPreviewController::beginPass() {
  // providerStarted_ pairs the calls: repeated begins start the provider once, and an end finishes
  // it only after a start.
  if (providerStarted_ || !pageProvider_) return;
  pageProvider_->start();
  providerStarted_ = true;
}

void PrintPreviewController::endPass() {
  if (providerStarted_ && pageProvider_) pageProvider_->finish();
  providerStarted_ = false;
}

bool PrintPreviewController::isExcluded(int64_t page) const {
  auto manager = globals().printManager;
  if (!manager) return false;
  auto& excluded = manager->excludedPages();
  // A linear search of the manager's excluded list; with no manager, every page counts as
  // included.
  return std::find(excluded.begin(), excluded.end(), page) != excluded.end();
}

std::shared_ptr<ui::Button> PrintPreviewController::includeButton(int64_t page) const {
  auto it = thumbnails_.find(page);
  // Null when the page's thumbnail is not built; its icon is set from isExcluded when the
  // thumbnail is made.
  return it == thumbnails_.end() ? nullptr : it->second.include;
}

void PrintPreviewController::setIncludeIcon(ui::Button& button, bool included) {
  button.setImage(ui::Image::imageNamed(included ? "icon_ok" : "icon_not_ok"), ui::controlstate::Normal);
  button.setAccessibilityLabel(
      fmt::format("{} {}", localized(included ? "preview.page-included" : "preview.page-excluded"), button.tag()));
}

void PrintPreviewController::btnCheck_Touched(int64_t page) {
  auto manager = globals().printManager;
  if (!manager) return;
  auto& excluded = manager->excludedPages();
  auto& included = manager->includedPages();
  // A page that was excluded becomes included. It is appended at the end, so the included list
  // keeps the order in which pages were turned on. Example: {1, 2, 3}, excluding 2 and then
  // including it again, gives {1, 3, 2}.
  bool nowIncluded = isExcluded(page);
  if (nowIncluded) {
    std::erase(excluded, page);
    included.push_back(page);
  } else {
    excluded.push_back(page);
    std::erase(included, page);
  }
  if (auto button = includeButton(page)) setIncludeIcon(*button, nowIncluded);
  refreshCheckedLabel();
}

void PrintPreviewController::checkAllBtn_Touched() {
  auto manager = globals().printManager;
  if (!manager) return;
  // Flips the button, then rewrites both lists in page order. Only built thumbnails get new icons
  // here; the others read the state when they are made.
  bool checkAll = !checkAllBtn_->checked();
  checkAllBtn_->setChecked(checkAll);
  auto& excluded = manager->excludedPages();
  auto& included = manager->includedPages();
  excluded.clear();
  included.clear();
  for (int64_t k = 1; k <= pageCount_; ++k) (checkAll ? included : excluded).push_back(k);
  for (auto& [page, thumbnail] : thumbnails_) setIncludeIcon(*thumbnail.include, checkAll);
  refreshCheckedLabel();
}

void PrintPreviewController::refreshCheckedLabel() {
  auto manager = globals().printManager;
  if (!manager) return;
  // The check-all button is checked exactly when nothing is excluded.
  checkAllBtn_->setChecked(manager->excludedPages().empty());
  // What the screen shows, for when the manager serves another content.
  shownExcluded_ = manager->excludedPages();
  shownIncluded_ = manager->includedPages();
  // Shows the manager's count of included pages over the page count.
  checkedLabel_->setText(
      fmt::format("{}: {} / {}", localized("preview.selected"), manager->countIncludedPages(pageCount_), pageCount_));
}

bool PrintPreviewController::takeContentBack() {
  auto manager = globals().printManager;
  // False when there is no manager or provider, or when the manager already serves this provider.
  // Otherwise the manager's takeBack gets the lists that refreshCheckedLabel last saved.
  if (!manager || !pageProvider_ || manager->pageProvider() == pageProvider_) return false;
  return manager->takeBack(pageProvider_, shownExcluded_, shownIncluded_);
}

void PrintPreviewController::printBtn_Touched() {
  auto manager = globals().printManager;
  if (!manager) return;
  takeContentBack();
  // Prints only with pages present, a non-zero included count and a non-empty included list; any
  // other case shows the no-pages alert.
  if (pageCount_ != 0 && manager->countIncludedPages(pageCount_) != 0 && !manager->includedPages().empty()) {
    auto printer = globals().currentPrinter;
    // For a printer of type 7, the settings' quality key goes to the manager before printing.
    if (printer && printer->type() == 7) manager->setBtPrintQuality(settingsController_->currentQualityKey());
    manager->printWithoutPreview(printBtn_);
  } else {
    Utils::alertError(localized("options.nopages"));
  }
}

void PrintPreviewController::ivPage_TapActivated(int64_t page) {
  auto manager = globals().printManager;
  if (!manager || !pageProvider_) return;
  takeContentBack();
  previewPageNumber_ = page;
  // The enlarged page is rendered no larger than the zoom view shows it.
  auto full = manager->pageSize();
  // Example: an 8500×11000 page gives a scale of 4096 / 11000 ≈ 0.3724, so it is rendered at
  // 3165×4096. Pages within the cap keep their full size.
  double scale = std::min(1.0, ImagePreviewController::kMaxImageSide / std::max(full.width, full.height));
  gfx::Size size = scale < 1 ? gfx::Size{std::round(full.width * scale), std::round(full.height * scale)} : full;
  // This start and the finish in the callback bracket one enlarged render, apart from the
  // providerStarted_ flag.
  pageProvider_->start();
  std::weak_ptr<ViewController> weakSelf = shared();
  manager->resolveImageForPage(page, size, [weakSelf](gfx::Image image) {
    auto self = std::static_pointer_cast<PrintPreviewController>(weakSelf.lock());
    if (!self) return;
    self->pageProvider_->finish();
    ImagePreviewController::showImage(
        image, std::shared_ptr<ImagePreviewControllerDelegate>(self, static_cast<ImagePreviewControllerDelegate*>(self.get())));
  });
}

ui::View* PrintPreviewController::imagePreviewController_GetSourceView() {
  auto it = thumbnails_.find(previewPageNumber_);
  // Falls back to the whole view when the tapped page's thumbnail has been dropped, so the preview
  // grows from and shrinks into the screen.
  return it == thumbnails_.end() ? view().get() : it->second.page.get();
}

void PrintPreviewController::layoutSubviewsForPortrait(bool portrait) {
  auto& root = view();
  // Scrolls back to the top first, so frames are laid out from an unscrolled origin.
  scrollView_->setContentOffset({0, 0});
  double width = root->width();
  // Phones and tablets in portrait stack the header, the strip and the table, with the outer
  // scroll view sized to the table's bottom.
  if (!DeviceTraits::isTablet() || portrait) {
    header_->setFrame({0, 0, width, kHeaderHeight});
    checkedLabel_->setWidth(width / 2);
    pagesView_->setFrame({0, header_->height(), width, stripHeight()});
    auto& table = settingsController_->tableView();
    table->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
    table->setFrame({0, pagesView_->bottom(), width, settingsController_->tableHeight()});
    scrollView_->setContentSize({width, table->bottom()});
    scrollView_->setScrollEnabled(true);
  } else {
    // Tablet landscape: a 256-wide left column holds the table at full height, the header and
    // strip sit to its right, and the outer view does not scroll.
    constexpr double kColumn = 256;
    header_->setFrame({kColumn, 0, width - kColumn, kHeaderHeight});
    pagesView_->setFrame({kColumn, header_->height(), width - kColumn, root->height() - 50});
    auto& table = settingsController_->tableView();
    table->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
    table->setFrame({0, 0, kColumn, scrollView_->height()});
    scrollView_->setScrollEnabled(false);
  }
  settingsController_->tableView()->reloadData();
}

}  // namespace quorlane
