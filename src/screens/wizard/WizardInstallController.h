#pragma once
// The wizard page that explains installing the desktop print client; Next
// starts over.

#include <memory>

#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardInstallController : public WizardPageController {
 public:
  void viewDidLoad() override;
  void btnNext_Touched() override;
};

}  // namespace quorlane
