#pragma once
// The application's table row: light background, blue-grey selection, the
// image at the left edge and the labels laid out next to it.

#include <string>

#include "platform/ui/TableViewCell.h"

namespace quorlane {

class BaseCellNoBg : public ui::TableViewCell {
 public:
  BaseCellNoBg(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "BaseCellNoBg"; }

  // The style asked for at creation.
  ui::TableViewCellStyle cellStyle() const { return cellStyle_; }

  void layoutSubviews() override;

 private:
  ui::TableViewCellStyle cellStyle_;
};

}  // namespace quorlane
