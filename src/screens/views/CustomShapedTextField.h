#pragma once
// A white rounded text field whose text sits a little in from the edge, in
// the same place while it is being edited.

#include "platform/ui/TextField.h"

namespace quorlane {

class CustomShapedTextField : public ui::TextField {
 public:
  static constexpr double kTextInset = 8;

  explicit CustomShapedTextField(const ui::Rect& frame = {});
  const char* className() const override { return "CustomShapedTextField"; }

  ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
  ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;
  void draw(ui::Painter& painter, const ui::Rect& rect) override;
};

}  // namespace quorlane
