/*
 * Builds a grey rounded track with a blue bar of the same size parked one width to its left;
 * setProgress slides that bar right, and the track clips it.
 */
#include "screens/views/CustomProgressView.h"

namespace quorlane {

CustomProgressView::CustomProgressView(const ui::Rect& frame) : ui::View(frame) {
  double w = frame.width(), h = frame.height();
  completeView_ = ui::make<ui::View>(ui::Rect{-w, 0, w, h});
  completeView_->setBackgroundColor(ui::Color::rgb255(0, 122, 252));
  completeView_->layer().setCornerRadius(h / 2);
  completeView_->setClipsToBounds(true);
  addSubview(completeView_);
  ui::Color track = ui::Color::rgb255(200, 200, 200);
  setBackgroundColor(track);
  setClipsToBounds(true);
  layer().setCornerRadius(h / 2);
  layer().setBorderWidth(1);
  layer().setBorderColor(track);
}

void CustomProgressView::setProgress(float progress) {
  progress_ = progress;
  ui::Rect f = completeView_->frame();
  // At 0.25 on a 200-wide bar, x becomes -150, so the left quarter of the track shows blue.
  f.origin.x = -(f.width() * (1 - progress));
  completeView_->setFrame(f);
}

}  // namespace quorlane
