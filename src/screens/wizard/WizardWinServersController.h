#pragma once
// The wizard's Windows-share page of the computers in the chosen workgroup.
// Next opens the printer shares of the chosen computer.

#include "screens/wizard/WizardWinPageController.h"

namespace quorlane {

class WizardWinServersController : public WizardWinPageController {
 protected:
  std::string titleKey() const override;
  std::string textKey() const override;
  std::shared_ptr<WizardWinPageController> nextPageFor(const SMBItem& item) const override;
};

}  // namespace quorlane
