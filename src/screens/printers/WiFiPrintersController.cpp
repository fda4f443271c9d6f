/*
 * Drives the Wi-Fi printers screen. viewDidLoad builds a WifiPrintersSource that serves as the
 * table's data source and delegate, places a search label and spinner in a top content inset, and
 * subscribes to discovery notifications before asking the global scanner to scan. Each update
 * notification rebuilds the source's list and reloads the table. The end-of-search notification
 * removes the label and spinner, and from then on an empty list shows the empty label above the
 * table. showPrinters treats a null searchLabel_ as the sign that the search has ended.
 */
#include "screens/printers/WiFiPrintersController.h"

#include <cmath>

#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/containers/DeviceTraits.h"

namespace quorlane {

namespace {
// Height of the band above the first row that holds the search label and spinner; it is cleared
// once the search ends.
constexpr double kSearchInset = 50;
constexpr double kEmptyLabelHeight = 44;
}  // namespace

// Clears the table's data source and delegate, both of which are the source this screen set.
WiFiPrintersController::~WiFiPrintersController() {
  if (auto& table = tableView()) {
    table->setDataSource({});
    table->setDelegate({});
  }
}

void WiFiPrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.wifi-printers"));
  auto& table = tableView();

  source_ = std::make_shared<WifiPrintersSource>();
  source_->setIpOptions(true);
  source_->setCustomNavigationController(customNavigationController());
  auto self = std::static_pointer_cast<WiFiPrintersController>(shared());
  // Weak, since this screen owns the source through source_.
  source_->setDelegate(std::weak_ptr<WifiPrintersSourceDelegate>(self));
  table->setDataSource(source_);
  table->setDelegate(source_);
  table->setContentInset({kSearchInset, 0, 0, 0});

  std::string search = localized("printers.search");
  // Measured once here; viewWillLayoutSubviews centres the label using this size on every layout.
  gfx::Size measured = Utils::getTextSize(search, table->width(), table->height());
  textSize_ = {measured.width, measured.height};
  searchLabel_ = ui::make<ui::Label>();
  searchLabel_->setText(search);
  searchLabel_->setBackgroundColor(ui::Color::clearColor());
  searchLabel_->setTextColor(ui::Color::darkGrayColor());
  table->addSubview(searchLabel_);
  indicator_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  indicator_->startAnimating();
  table->addSubview(indicator_);

  ui::Color background = ui::Color::rgb255(241, 243, 247);
  view()->setBackgroundColor(background);
  table->setBackgroundColor(background);
  table->setTableFooterView(ui::make<ui::View>());

  emptyLabel_ = ui::make<ui::Label>(ui::Rect{10, 0, view()->width() - 20, kEmptyLabelHeight});
  emptyLabel_->setText(localized("printers.empty"));
  emptyLabel_->setTextColor(ui::Color::darkGrayColor());
  emptyLabel_->setBackgroundColor(ui::Color::clearColor());
  view()->addSubview(emptyLabel_);
  // Runs while the search label exists, so the empty label stays hidden even though there are no
  // printers yet.
  showPrinters();

  std::weak_ptr<WiFiPrintersController> weak = self;
  auto& center = NotificationCenter::defaultCenter();
  // Discovery posts from its own threads too: the screen is locked only on
  // the main thread, so its last reference never goes on a worker.
  updatedObserver_ = center.addObserver("WIFISCANNER_UPDATEDPRINTERS", nullptr, [weak](const Notification& n) {
    dispatch::main([weak, n] {
      if (auto screen = weak.lock()) screen->wifiScanner_UpdatedPrinters(n);
    });
  });
  endSearchObserver_ = center.addObserver("endSearch", nullptr, [weak](const Notification&) {
    dispatch::main([weak] {
      if (auto screen = weak.lock()) screen->wifiScanner_EndSearch();
    });
  });
  dispatch::main([] {
    if (auto& scanner = globals().wifiScanner) scanner->scan();
  });
}

void WiFiPrintersController::viewWillLayoutSubviews() {
  CustomTableViewController::viewWillLayoutSubviews();
  auto& table = tableView();
  if (!table) return;
  double width = table->width();
  bool tablet = DeviceTraits::isTablet();
  if (searchLabel_) {
    // Centres the label inside the inset, shifted 20 left on a tablet. With a text height of 20, y
    // is -45, so the label spans -45 to -25 above the first row.
    double x = std::ceil(width / 2 - textSize_.width / 2 - (tablet ? 20 : 0));
    double y = std::ceil(-35 - textSize_.height / 2);
    searchLabel_->setFrame({x, y, std::ceil(textSize_.width), std::ceil(textSize_.height)});
  }
  if (indicator_ && searchLabel_) {
    // Sits 2 below the label: with the label above, the spinner spans -23 to -3, still inside the
    // 50-point inset.
    double x = std::ceil(width / 2 - (tablet ? 30 : 10));
    indicator_->setFrame({x, std::ceil(searchLabel_->frame().y() + searchLabel_->height() + 2), 20, 20});
  }
}

void WiFiPrintersController::wifiScanner_UpdatedPrinters(const Notification&) {
  if (!source_) return;
  // Cleared first because rebuildPrinters only appends.
  source_->printers().clear();
  source_->rebuildPrinters();
  showPrinters();
  tableView()->reloadData();
}

void WiFiPrintersController::showPrinters() {
  // "No printers found" only once the search has ended without any.
  const bool none = source_->printers().empty() && !searchLabel_;
  emptyLabel_->setHidden(!none);
  auto& table = tableView();
  ui::Rect frame = table->frame();
  double top = none ? kEmptyLabelHeight : 0;
  // Keeps the bottom edge fixed. A table at y 0 with height 600 becomes y 44, height 556 when
  // nothing was found, and returns to y 0, height 600 when printers appear.
  table->setFrame({frame.x(), top, frame.width(), frame.height() + frame.y() - top});
}

void WiFiPrintersController::wifiScanner_EndSearch() {
  // Resetting the pointers marks the search as over for showPrinters and stops layout from placing
  // them. A second call finds both null and only repeats the inset and empty-list steps.
  if (indicator_) {
    indicator_->stopAnimating();
    indicator_->removeFromSuperview();
    indicator_.reset();
  }
  if (searchLabel_) {
    searchLabel_->removeFromSuperview();
    searchLabel_.reset();
  }
  // The 50-point band held only the label and spinner.
  tableView()->setContentInset({});
  showPrinters();
}

}  // namespace quorlane
