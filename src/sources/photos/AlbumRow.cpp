#include "sources/photos/AlbumRow.h"

#include <algorithm>

#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/cells/BaseCell.h"

namespace quorlane {

std::shared_ptr<ui::TableViewCell> AlbumRow::cell(ui::TableView& table, const std::string& identifier,
                                                  const std::string& name) {
  auto cell = table.dequeueReusableCellWithIdentifier(identifier);
  if (!cell) cell = std::make_shared<BaseCell>(ui::TableViewCellStyle::Default, identifier);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cell->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
  cell->imageView()->setClipsToBounds(true);
  cell->textLabel()->setText(name);
  cell->imageView()->setImage(ui::Image::imageNamed("placeholder"));
  return cell;
}

void AlbumRow::setPicture(ui::TableView& table, int64_t row, const gfx::Image& picture) {
  if (!picture) return;
  const auto path = ui::IndexPath::forRow(int(row), 0);
  const auto visible = table.indexPathsForVisibleRows();
  if (std::find(visible.begin(), visible.end(), path) == visible.end()) return;
  if (auto cell = table.cellForRowAtIndexPath(path)) {
    cell->imageView()->setImage(std::make_shared<const ui::Image>(picture, ui::Device::current().screenScale()));
  }
}

}  // namespace quorlane
