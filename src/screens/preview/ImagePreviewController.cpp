/*
 * Shows one page image full screen over the top modal screen's view, growing it out of the
 * delegate's source view and shrinking it back into it. A single shared instance lives in a
 * function-local static: showImage creates it on first use and reuses it after that, and hide
 * clears it once the shrink animation has finished. setImage caps the image's size and then fits
 * it. The scroll view zooms the image view between the fit scale and 1, and taps on the root view
 * either toggle that zoom or close the preview.
 */
#include "screens/preview/ImagePreviewController.h"

#include <algorithm>
#include <cmath>

#include "core/ModalPresenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

namespace quorlane {

namespace {
// The static shared_ptr keeps the shown controller alive from showImage until the completion of
// hide's animation, with no other owner needed.
std::shared_ptr<ImagePreviewController>& sharedInstance() {
  static std::shared_ptr<ImagePreviewController> instance;
  return instance;
}
}  // namespace

std::shared_ptr<ImagePreviewController> ImagePreviewController::current() { return sharedInstance(); }

// Null when there is no presenter or no modal screen; showImage then does nothing.
ui::View* ImagePreviewController::hostView() {
  auto presenter = ModalPresenter::shared();
  auto* top = presenter ? presenter->topModalController() : nullptr;
  return top ? top->view().get() : nullptr;
}

ui::View* ImagePreviewController::sourceView() const {
  auto delegate = delegate_.lock();
  return delegate ? delegate->imagePreviewController_GetSourceView() : nullptr;
}

// Adds each view's left and top while walking up to the ancestor, and subtracts a scroll view's
// content offset whenever the parent is one. Example: a thumbnail at (300, 5) in a strip at (0,
// 60) scrolled to x 200, with the strip's parent as the ancestor, gives (100, 65).
ui::Rect ImagePreviewController::rectOfView(const ui::View* view, const ui::View* ancestor) {
  if (!view) return {};
  ui::Point origin{0, 0};
  for (const ui::View* v = view; v && v != ancestor; v = v->superview()) {
    origin.x += v->left();
    origin.y += v->top();
    if (auto* scroll = dynamic_cast<const ui::ScrollView*>(v->superview())) {
      origin.x -= scroll->contentOffset().x;
      origin.y -= scroll->contentOffset().y;
    }
  }
  return {origin.x, origin.y, view->width(), view->height()};
}

// Example: 8192×6144 gives a scale of 0.5, so 4096×3072. The max with 1 keeps a very thin image
// from rounding to zero. A failed context returns a null image, which setImage shows as empty.
gfx::Image ImagePreviewController::cappedImage(const gfx::Image& image) {
  int longSide = std::max(image.width(), image.height());
  if (image.isNull() || longSide <= kMaxImageSide) return image;
  double scale = double(kMaxImageSide) / longSide;
  gfx::Size size{std::max(1.0, std::round(image.width() * scale)), std::max(1.0, std::round(image.height() * scale))};
  auto context = gfx::BitmapContext::create(size, 1.0);
  if (!context) return gfx::Image();
  context->drawImage(image, {0, 0, size.width, size.height});
  return context->image();
}

void ImagePreviewController::showImage(const gfx::Image& image, std::weak_ptr<ImagePreviewControllerDelegate> delegate) {
  auto* host = hostView();
  if (!host) return;
  auto& instance = sharedInstance();
  if (!instance) instance = std::make_shared<ImagePreviewController>();
  // The delegate is replaced on every call, so the source view is always that of the latest
  // caller.
  instance->delegate_ = std::move(delegate);
  auto& view = instance->view();
  // The page starts fitted into the thumbnail and grows with the view; its
  // scales are those of the screen it ends on.
  view->setFrame(rectOfView(instance->sourceView(), host));
  instance->backgroundView_->setAlpha(0);
  instance->backgroundView_->setFrame(host->bounds());
  instance->setImage(image);
  host->addSubview(instance->backgroundView_);
  host->addSubview(view);
  std::weak_ptr<ImagePreviewController> weak = instance;
  // The block captures the controller weakly. The fit is recomputed inside the animation so that
  // fitZoom_ matches the full host size and not the thumbnail frame.
  ui::View::animateWithDuration(kAnimationDuration, [weak, host] {
    auto self = weak.lock();
    if (!self) return;
    self->backgroundView_->setAlpha(1);
    self->view()->setFrame({0, 0, host->bounds().width(), host->bounds().height()});
    self->fitImage();
  });
}

void ImagePreviewController::hide() {
  auto instance = sharedInstance();
  auto* host = hostView();
  if (!instance) return;
  auto* source = instance->sourceView();
  // With no host or no source view, the image shrinks to its own current frame, so it only fades
  // out.
  ui::Rect target = host && source ? rectOfView(source, host) : instance->imageView_->frame();
  ui::View::animateWithDuration(
      kAnimationDuration,
      [instance, target] {
        instance->backgroundView_->setAlpha(0);
        instance->imageView_->setFrame(target);
        instance->scrollView_->setContentOffset({0, 0});
      },
      [instance](bool) {
        instance->backgroundView_->removeFromSuperview();
        instance->view()->removeFromSuperview();
        instance->delegate_.reset();
        if (sharedInstance() == instance) sharedInstance().reset();
      });
}

void ImagePreviewController::viewDidLoad() {
  using namespace ui;
  auto& root = view();
  root->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  root->setBackgroundColor(Color::clearColor());
  backgroundView_ = std::make_shared<View>();
  backgroundView_->setBackgroundColor(Color::blackColor());
  backgroundView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  scrollView_ = std::make_shared<ScrollView>(Rect{0, 0, root->width(), root->height()});
  scrollView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  // The aliasing constructor shares the controller's ownership, so the delegate pointer never
  // deletes the cast base on its own.
  scrollView_->setDelegate(std::shared_ptr<ScrollViewDelegate>(shared(), static_cast<ScrollViewDelegate*>(this)));
  scrollView_->setBackgroundColor(Color::clearColor());
  root->addSubview(scrollView_);
  imageView_ = std::make_shared<ImageView>(scrollView_->frame());
  imageView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  imageView_->setContentMode(ContentMode::ScaleAspectFit);
  imageView_->setBackgroundColor(Color::clearColor());
  scrollView_->addSubview(imageView_);

  auto doubleTap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { doubleTap_Activated(); });
  doubleTap->setNumberOfTapsRequired(2);
  auto singleTap = std::make_shared<TapGestureRecognizer>([](GestureRecognizer&) { hide(); });
  // The single tap waits for the double tap to fail, so a double tap never closes the preview.
  singleTap->requireGestureRecognizerToFail(doubleTap);
  root->addGestureRecognizer(doubleTap);
  root->addGestureRecognizer(singleTap);
}

void ImagePreviewController::setImage(const gfx::Image& page) {
  auto image = cappedImage(page);
  // A page with no area has no zoom to fit; show nothing.
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    imageView_->setImage(nullptr);
    // Resets the fit scale so that a later double tap does not compare against a stale value.
    fitZoom_ = 1;
    return;
  }
  imageView_->setImage(std::make_shared<ui::Image>(image, 1.0));
  fitImage();
}

void ImagePreviewController::fitImage() {
  auto image = imageView_->image();
  if (!image) return;
  double width = image->size().width, height = image->size().height;
  if (width <= 0 || height <= 0) return;
  auto bounds = view()->bounds();
  scrollView_->setFrame({0, 0, bounds.width(), bounds.height()});
  // Example: 4096×3072 in 1024×768 bounds gives 0.25 and a frame of 1024×768 at the origin.
  // 500×400 gives min(2.048, 1.92, 1) = 1, a 500×400 frame centred at (262, 184).
  fitZoom_ = std::min({bounds.width() / width, bounds.height() / height, 1.0});
  scrollView_->setMinimumZoomScale(fitZoom_);
  scrollView_->setMaximumZoomScale(1);
  scrollView_->setZoomScale(fitZoom_);
  double w = width * fitZoom_, h = height * fitZoom_;
  imageView_->setFrame({(bounds.width() - w) / 2, (bounds.height() - h) / 2, w, h});
  scrollView_->setContentSize({w, h});
}

void ImagePreviewController::doubleTap_Activated() {
  // The equality is exact, so from any pinched zoom a double tap returns to the fit scale, and
  // only from the fit scale does it go to 1.
  scrollView_->setZoomScale(scrollView_->zoomScale() == fitZoom_ ? 1.0 : fitZoom_, true);
}

ui::View* ImagePreviewController::viewForZoomingInScrollView(ui::ScrollView&) { return imageView_.get(); }

}  // namespace quorlane
