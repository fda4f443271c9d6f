/*
 * Builds the empty-list page: the page and table take the palette background, an empty footer ends
 * the separators, and a hidden, wrapping label with the localized empty message is laid on the
 * table for subclasses to show.
 */
#include "screens/controllers/EmptyTableViewController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "screens/views/Palette.h"

namespace quorlane {

void EmptyTableViewController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  auto& page = view();
  page->setBackgroundColor(Palette::background());
  tableView()->setBackgroundColor(Palette::background());
  // An empty footer: no separator lines below the last row.
  tableView()->setTableFooterView(ui::make<ui::View>());
  // Inset 10 points on each side; the flexible width keeps those margins as the table resizes.
  emptyLabel_ = ui::make<ui::Label>(ui::Rect{10, 10, page->width() - 20, 20});
  emptyLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  emptyLabel_->setText(localized("printers.empty"));
  emptyLabel_->setTextColor(ui::Color::darkGrayColor());
  emptyLabel_->setBackgroundColor(ui::Color::clearColor());
  emptyLabel_->setNumberOfLines(0);
  emptyLabel_->setHidden(true);
  tableView()->addSubview(emptyLabel_);
}

}  // namespace quorlane
