#pragma once
// One rendered page full screen over the top modal screen, grown out of the
// thumbnail that was tapped and shrunk back into it; a double tap zooms
// between the whole page and 100 %, a single tap closes it. One instance at
// a time, driven through the class operations.

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace quorlane {

namespace ui {
class ImageView;
class ScrollView;
class View;
}  // namespace ui

// The screen that supplies the view the page grows from.
class ImagePreviewControllerDelegate {
 public:
  virtual ~ImagePreviewControllerDelegate() = default;
  virtual ui::View* imagePreviewController_GetSourceView() = 0;
};

class ImagePreviewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  // The long side of the page image shown, in pixels.
  static constexpr int kMaxImageSide = 4096;
  static constexpr double kAnimationDuration = 0.2;

  static void showImage(const gfx::Image& image, std::weak_ptr<ImagePreviewControllerDelegate> delegate);
  static void hide();
  // The shown instance, if any.
  static std::shared_ptr<ImagePreviewController> current();
  // The view's rectangle in the ancestor's coordinates, scrolled offsets included.
  static ui::Rect rectOfView(const ui::View* view, const ui::View* ancestor);
  // The image scaled down so its long side is at most kMaxImageSide.
  static gfx::Image cappedImage(const gfx::Image& image);

  void viewDidLoad() override;
  void setImage(const gfx::Image& image);
  double fitZoom() const { return fitZoom_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override;

 private:
  // Sets the zoom scales so the whole image fits the view's present bounds,
  // never above its own size, and shows it whole and centred.
  void fitImage();
  void doubleTap_Activated();
  static ui::View* hostView();
  ui::View* sourceView() const;

  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::weak_ptr<ImagePreviewControllerDelegate> delegate_;
  double fitZoom_ = 1;
};

}  // namespace quorlane
