#include "screens/wizard/WizardController.h"

#include "connectivity/discovery/WiFiReachability.h"
#include "core/ModalPresenter.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/View.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/wizard/WizardWifiController.h"
#include "screens/wizard/WizardWifiPrintersController.h"

namespace quorlane {

void WizardController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("wizard.title"));
  view()->setBackgroundColor(ui::Color::whiteColor());
  std::shared_ptr<ui::ViewController> first;
  if (WiFiReachability::instance().connectedToWiFi()) {
    first = std::make_shared<WizardWifiPrintersController>();
  } else {
    first = std::make_shared<WizardWifiController>();
  }
  pageController_ = std::make_shared<CustomNavigationController>(first);
  pageController_->setNavigationBarHidden(true);
  auto& pages = pageController_->view();
  pages->setFrame(view()->bounds());
  pages->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  view()->addSubview(pages);
}

void WizardController::present() {
  if (auto presenter = ModalPresenter::shared()) {
    presenter->presentModalController(
        std::make_shared<CustomNavigationController>(std::make_shared<WizardController>()));
  }
}

}  // namespace quorlane
