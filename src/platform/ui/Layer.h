#pragma once
// The drawing properties every view carries (corner radius, border, shadow)
// and extra sublayers drawn between the background and the view's content.

#include <memory>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class Painter;
class View;

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  Layer() = default;
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // Geometry of a sublayer in its superlayer (the view's own layer uses the
  // view's bounds).
  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color);

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  Color borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);

  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);

  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
  // Puts `replacement` where `old` was; nothing happens when `old` is not a sublayer.
  void replaceSublayer(const std::shared_ptr<Layer>& old, std::shared_ptr<Layer> replacement);
  void removeFromSuperlayer();
  Layer* superlayer() const { return superlayer_; }

  // Draws this sublayer and its sublayers, in the superlayer's coordinates.
  void render(Painter& painter) const;

 protected:
  // Fills the layer's own content inside `bounds` (after the background).
  virtual void drawContent(Painter& painter, const Rect& bounds) const;
  void invalidate();

 private:
  friend class View;
  View* owner_ = nullptr;  // the view whose own layer this is; cleared by the view
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  Rect frame_;
  Color backgroundColor_ = Color::clearColor();
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::blackColor();
  bool masksToBounds_ = false;
  bool hidden_ = false;
  double opacity_ = 1;
  Color shadowColor_ = Color::blackColor();
  Size shadowOffset_{0, -3};
  double shadowOpacity_ = 0;
  double shadowRadius_ = 3;
};

}  // namespace quorlane::ui
