#pragma once
// Shows an image scaled by the content mode.

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = {});
  // Sized to the image's natural size at the origin.
  explicit ImageView(std::shared_ptr<const Image> image);
  const char* className() const override { return "ImageView"; }

  const std::shared_ptr<const Image>& image() const { return image_; }
  void setImage(std::shared_ptr<const Image> image);
  const std::shared_ptr<const Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<const Image> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  // Where the image lands in `bounds` under the view's content mode.
  Rect imageRect(const Rect& bounds) const;

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override;

 private:
  const Image* shownImage() const;
  std::shared_ptr<const Image> image_;
  std::shared_ptr<const Image> highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace quorlane::ui
