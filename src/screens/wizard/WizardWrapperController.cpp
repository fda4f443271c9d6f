#include "screens/wizard/WizardWrapperController.h"

#include "platform/ui/View.h"
#include "platform/foundation/Localization.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/wizard/WizardPageController.h"

namespace quorlane {

void WizardWrapperController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  double width = view()->width();
  double height = view()->height();
  if (contentController_) {
    auto& content = contentController_->view();
    content->setFrame({0, 0, width, height - kBarHeight});
    content->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
    view()->addSubview(content);
  }
  auto bar = ui::make<ui::View>(ui::Rect{0, height - kBarHeight, width, kBarHeight});
  bar->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleTopMargin);
  bar->setBackgroundColor(WizardPageController::wizardGrey());
  view()->addSubview(bar);
  btnBack_ = WizardPageController::makeBarButton({WizardPageController::buttonMargin(), 9, 120, 32},
                                                 localized("wizard.buttons.back"), false);
  std::weak_ptr<WizardWrapperController> weak = std::static_pointer_cast<WizardWrapperController>(shared());
  btnBack_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnBack_Touched();
      },
      ui::controlevent::TouchUpInside);
  bar->addSubview(btnBack_);
}

void WizardWrapperController::btnBack_Touched() {
  if (auto navigation = customNavigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace quorlane
