#pragma once
// The tablet root's first detail: the splash picture, centred.

#include <memory>

#include "platform/ui/ViewController.h"

namespace quorlane {

namespace ui {
class ImageView;
}

class SplashController : public ui::ViewController {
 public:
  static constexpr ui::Size kImageSize{512, 384};

  void viewDidLoad() override;
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

 private:
  std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace quorlane
