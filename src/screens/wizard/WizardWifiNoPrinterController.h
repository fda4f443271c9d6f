#pragma once
// The wizard page for a network without a printer found: check the Wi-Fi
// again (back to the first page) or print through a computer.

#include <memory>

#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardWifiNoPrinterController : public WizardPageController {
 public:
  void viewDidLoad() override;
  void btnNext_Touched() override;
  const std::shared_ptr<RadioGroup>& radioGroup() const { return radioGroup_; }
 private:
  std::shared_ptr<RadioGroup> radioGroup_;
};

}  // namespace quorlane
