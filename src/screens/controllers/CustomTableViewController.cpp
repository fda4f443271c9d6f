#include "screens/controllers/CustomTableViewController.h"

#include "platform/ui/TableViewCell.h"
#include "screens/views/Palette.h"

namespace quorlane {

CustomTableViewController::~CustomTableViewController() {
  if (tableView_) {
    tableView_->setDelegate({});
    tableView_->setDataSource({});
  }
}

void CustomTableViewController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  auto& page = view();
  tableView_ = ui::make<ui::TableView>(ui::Rect{0, 0, page->width(), page->height()}, tableViewStyle_);
  tableView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  auto self = std::static_pointer_cast<CustomTableViewController>(shared());
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setSeparatorInset({});
  page->addSubview(tableView_);
}

void CustomTableViewController::placeTableBelowBand(double height) {
  view()->setBackgroundColor(Palette::background());
  tableView_->setBackgroundColor(Palette::background());
  tableView_->setTableFooterView(ui::make<ui::View>());
  tableView_->setBounces(false);
  auto frame = tableView_->frame();
  tableView_->setFrame({frame.x(), frame.y() + height, frame.width(), frame.height() - height});
}

int CustomTableViewController::tableView_numberOfRowsInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::TableViewCell> CustomTableViewController::tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                                              const ui::IndexPath&) {
  return nullptr;
}

void CustomTableViewController::tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                          const ui::IndexPath&) {
  table.setSeparatorInset({});
  table.setLayoutMargins({});
  cell.setLayoutMargins({});
}

}  // namespace quorlane
