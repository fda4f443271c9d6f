/*
 * Declares a view that holds a single title label, plus a static factory that sizes a header to a
 * given width and a fixed preferred height.
 */
#pragma once
// The grey section header of the application's tables.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace quorlane {

namespace ui {
class Label;
}

class TableHeaderView : public ui::View {
 public:
  static double preferredHeight() { return 28; }
  static std::shared_ptr<TableHeaderView> headerWithWidth(double width, const std::string& title);

  explicit TableHeaderView(const ui::Rect& frame);
  const char* className() const override { return "TableHeaderView"; }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
};

}  // namespace quorlane
