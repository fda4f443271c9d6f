#include "sources/web/WebFavoritesController.h"

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/controls/AlphaButton.h"
#include "sources/web/WebEntries.h"
#include "sources/web/WebToolbar.h"

namespace quorlane {

namespace {

void storeFavorites(const ValueArray& favorites) {
  if (auto& settings = globals().settings) settings->setWebFavorites(favorites);
}

}  // namespace

void WebFavoritesController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("internet.favorites.title"));
  auto& table = *tableView();
  ui::Rect frame = table.frame();
  frame.size.height -= WebToolbar::kHeight;
  table.setFrame(frame);
  toolbar_ = WebToolbar::addTo(*view());
  btnEdit_ = WebToolbar::addTextButton(*toolbar_, localized("button.edit"));
  std::weak_ptr<WebFavoritesController> weak = std::static_pointer_cast<WebFavoritesController>(shared());
  btnEdit_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnEdit_Touched();
      },
      ui::controlevent::TouchUpInside);
}

void WebFavoritesController::btnEdit_Touched() {
  auto& table = *tableView();
  const bool editing = !table.isEditing();
  table.setEditing(editing, true);
  btnEdit_->setTitle(localized(editing ? "button.done" : "button.edit"), ui::controlstate::Normal);
}

int WebFavoritesController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return int(WebEntries::favorites().size());
}

std::shared_ptr<ui::TableViewCell> WebFavoritesController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path) {
  static const std::string kIdentifier = "webFavCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
  const auto favorites = WebEntries::favorites();
  const ValueArray* entry = WebEntries::entry(favorites, path.row, WebEntries::kFavoriteSize);
  cell->textLabel()->setText(entry ? WebEntries::text(*entry, 1) : std::string());
  cell->imageView()->setImage(entry ? ui::Image::imageNamed("browser_bookmarks") : nullptr);
  return cell;
}

void WebFavoritesController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  const auto favorites = WebEntries::favorites();
  const ValueArray* entry = WebEntries::entry(favorites, path.row, WebEntries::kFavoriteSize);
  auto delegate = delegate_.lock();
  if (entry && delegate) delegate->webBookmarksController_SelectedAddress(WebEntries::text(*entry, 0));
  table.deselectRowAtIndexPath(path, true);
}

void WebFavoritesController::tableView_commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle,
                                                          const ui::IndexPath& path) {
  auto favorites = WebEntries::favorites();
  if (path.row < 0 || size_t(path.row) >= favorites.size()) return;
  favorites.erase(favorites.begin() + path.row);
  storeFavorites(favorites);
  table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
}

void WebFavoritesController::tableView_moveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                          const ui::IndexPath& to) {
  auto favorites = WebEntries::favorites();
  if (from.row < 0 || size_t(from.row) >= favorites.size() || to.row < 0 || size_t(to.row) >= favorites.size()) return;
  Value moved = favorites[size_t(from.row)];
  favorites.erase(favorites.begin() + from.row);
  favorites.insert(favorites.begin() + to.row, std::move(moved));
  storeFavorites(favorites);
}

}  // namespace quorlane
