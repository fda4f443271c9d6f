#pragma once
// The wizard page that explains printing through a Mac; Next starts over.

#include <memory>

#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardMacController : public WizardPageController {
 public:
  void viewDidLoad() override;
  void btnNext_Touched() override;
};

}  // namespace quorlane
