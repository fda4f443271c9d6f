#include "screens/containers/SplashController.h"

#include "platform/ui/ImageView.h"

namespace quorlane {

void SplashController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto& container = view();
  container->setBackgroundColor(ui::Color::whiteColor());
  imageView_ = ui::make<ui::ImageView>(ui::Rect{(container->width() - kImageSize.width) / 2,
                                                (container->height() - kImageSize.height) / 2, kImageSize.width,
                                                kImageSize.height});
  imageView_->setImage(ui::Image::imageNamed("Default-Landscape~ipad"));
  imageView_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin |
                                  ui::autoresizing::FlexibleTopMargin | ui::autoresizing::FlexibleBottomMargin);
  container->addSubview(imageView_);
}

}  // namespace quorlane
