#pragma once
// The wizard page that asks the user to join Wi-Fi and moves on by itself
// once the device is connected, as long as it is the page on top.

#include <memory>
#include "platform/foundation/NotificationCenter.h"
#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardWifiController : public WizardPageController {
 public:
  void viewDidLoad() override;
  void btnNext_Touched() override;
  ~WizardWifiController() override;
  void wifiReachability_Changed();
 private:
  NotificationCenter::Observer reachabilityObserver_;
};

}  // namespace quorlane
