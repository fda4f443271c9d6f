/*
 * Keeps a tree of drawable layers. Each setter stores its value, clamping radii and widths to zero
 * or more and opacities to 0..1, then asks the view owning the tree's root to redisplay. Parents
 * hold children by shared pointer and children point back by raw pointer. render draws a layer and
 * then its sublayers in list order inside a saved painter state.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/ui/Painter.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

Layer::~Layer() {
  // Children may outlive this layer through other owners, so their back pointers are cleared.
  for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

void Layer::invalidate() {
  // Only the owner of the topmost layer is told to redisplay; a detached subtree with no owner at
  // its root redraws nothing.
  const Layer* root = this;
  while (root->superlayer_) root = root->superlayer_;
  if (root->owner_) root->owner_->setNeedsDisplay();
}

void Layer::setFrame(const Rect& frame) {
  frame_ = frame;
  invalidate();
}
void Layer::setBackgroundColor(const Color& color) {
  backgroundColor_ = color;
  invalidate();
}
void Layer::setCornerRadius(double radius) {
  cornerRadius_ = std::max(0.0, radius);
  invalidate();
}
void Layer::setBorderWidth(double width) {
  borderWidth_ = std::max(0.0, width);
  invalidate();
}
void Layer::setBorderColor(const Color& color) {
  borderColor_ = color;
  invalidate();
}
void Layer::setMasksToBounds(bool masks) {
  masksToBounds_ = masks;
  invalidate();
}
void Layer::setHidden(bool hidden) {
  hidden_ = hidden;
  invalidate();
}
void Layer::setOpacity(double opacity) {
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  invalidate();
}
void Layer::setShadowColor(const Color& color) {
  shadowColor_ = color;
  invalidate();
}
void Layer::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  invalidate();
}
void Layer::setShadowOpacity(double opacity) {
  shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
  invalidate();
}
void Layer::setShadowRadius(double radius) {
  shadowRadius_ = std::max(0.0, radius);
  invalidate();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index) {
  if (!layer || layer.get() == this) return;
  if (layer->superlayer_) layer->removeFromSuperlayer();
  layer->superlayer_ = this;
  // Indexes past the end are clamped, so index 9 among 3 sublayers appends at position 3.
  sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), std::move(layer));
  invalidate();
}

void Layer::replaceSublayer(const std::shared_ptr<Layer>& old, std::shared_ptr<Layer> replacement) {
  auto it = std::find(sublayers_.begin(), sublayers_.end(), old);
  if (it == sublayers_.end() || !replacement) return;
  size_t index = size_t(it - sublayers_.begin());
  old->removeFromSuperlayer();
  insertSublayer(std::move(replacement), index);
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  // Keeps this layer alive while the parent's list, possibly its last owner, erases it.
  auto keep = shared_from_this();
  superlayer_ = nullptr;
  std::erase_if(parent->sublayers_, [&](auto& l) { return l.get() == this; });
  parent->invalidate();
}

void Layer::render(Painter& painter) const {
  if (hidden_ || opacity_ <= 0) return;
  bool group = opacity_ < 1;
  painter.save();
  // Partial opacity draws the subtree into a group that is blended once, so overlapping children
  // don't show through one another.
  if (group) painter.beginTransparencyGroup();
  Rect box{0, 0, frame_.width(), frame_.height()};
  painter.translate(frame_.x(), frame_.y());
  // The shadow comes before the clip so it can fall outside the bounds; the border is stroked
  // after the sublayers so it sits on top of them.
  if (shadowOpacity_ > 0) painter.drawShadow(box, cornerRadius_, shadowColor_, shadowOffset_, shadowOpacity_, shadowRadius_);
  if (masksToBounds_) painter.clip(box, cornerRadius_);
  painter.fillRect(box, backgroundColor_, cornerRadius_);
  drawContent(painter, box);
  for (auto& sub : sublayers_) sub->render(painter);
  painter.strokeRect(box, borderColor_, borderWidth_, cornerRadius_);
  if (group) painter.endTransparencyGroup(opacity_);
  painter.restore();
}

void Layer::drawContent(Painter&, const Rect&) const {}

}  // namespace quorlane::ui
