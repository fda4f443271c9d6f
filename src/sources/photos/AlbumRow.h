#pragma once
// The album row of the album lists (photo library and social network): the
// album's name beside its picture, which arrives later and is only taken by
// a row still on screen.

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace quorlane {

class AlbumRow {
 public:
  // A reused or new row titled `name`, showing the placeholder picture.
  static std::shared_ptr<ui::TableViewCell> cell(ui::TableView& table, const std::string& identifier,
                                                 const std::string& name);
  // Puts `picture` into row `row` of section 0 when that row is on screen.
  static void setPicture(ui::TableView& table, int64_t row, const gfx::Image& picture);
};

}  // namespace quorlane
