#pragma once
// The wizard's last page: names the selected printer and closes the wizard.

#include <memory>

#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardCompletedController : public WizardPageController {
 public:
  void viewDidLoad() override;
  void btnNext_Touched() override;
};

}  // namespace quorlane
