#pragma once
// A check box drawn as an image: ticked or empty.

#include "platform/ui/ImageView.h"

namespace quorlane {

class CheckBoxView : public ui::ImageView {
 public:
  explicit CheckBoxView(const ui::Rect& frame = {});
  const char* className() const override { return "CheckBoxView"; }

  bool checked() const { return checked_; }
  void setChecked(bool checked);

 private:
  bool checked_ = false;
};

}  // namespace quorlane
