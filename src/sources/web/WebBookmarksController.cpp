#include "sources/web/WebBookmarksController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "sources/web/WebFavoritesController.h"
#include "sources/web/WebHistoryController.h"

namespace quorlane {

void WebBookmarksController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("internet.bookmarks.title"));
}

int WebBookmarksController::tableView_numberOfRowsInSection(ui::TableView&, int) { return 2; }

std::shared_ptr<ui::TableViewCell> WebBookmarksController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path) {
  static const std::string kIdentifier = "bookmarksCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  const bool favorites = path.row == 0;
  cell->textLabel()->setText(localized(favorites ? "internet.favorites.title" : "internet.history.title"));
  cell->imageView()->setImage(ui::Image::imageNamed(favorites ? "browser_favorites" : "browser_history"));
  return cell;
}

void WebBookmarksController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  std::shared_ptr<ui::ViewController> next;
  if (path.row == 0) {
    auto favorites = std::make_shared<WebFavoritesController>();
    favorites->setDelegate(delegate_);
    next = favorites;
  } else {
    auto history = std::make_shared<WebHistoryController>();
    history->setDelegate(delegate_);
    next = history;
  }
  if (auto navigation = customNavigationController()) {
    navigation->pushViewController(next, true);
  } else if (auto* system = navigationController()) {
    system->pushViewController(next, true);
  }
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
