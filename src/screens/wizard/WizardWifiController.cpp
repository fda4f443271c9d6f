#include "screens/wizard/WizardWifiController.h"

#include "connectivity/discovery/WiFiReachability.h"
#include "platform/ui/View.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/wizard/WizardWifiPrintersController.h"

namespace quorlane {

WizardWifiController::~WizardWifiController() = default;

void WizardWifiController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.wifi.title"));
  auto text = addTextLabel(localized("wizard.wifi.text"));
  setContentHeight(text->bottom());
  addNextButton(localized("wizard.wifi.next"));
  std::weak_ptr<WizardWifiController> weak = std::static_pointer_cast<WizardWifiController>(shared());
  reachabilityObserver_ =
      NotificationCenter::defaultCenter().addObserver("WIFIREACHABILITY_CHANGED", nullptr, [weak](const Notification&) {
        if (auto self = weak.lock()) self->wifiReachability_Changed();
      });
}

void WizardWifiController::wifiReachability_Changed() {
  if (!WiFiReachability::instance().connectedToWiFi()) return;
  // Covered by later pages (a test print, its result) the change must not
  // stack another printers page on top of them.
  auto navigation = customNavigationController();
  if (!navigation || navigation->topViewController().get() != this) return;
  btnNext_Touched();
}

void WizardWifiController::btnNext_Touched() { push(std::make_shared<WizardWifiPrintersController>()); }

}  // namespace quorlane
