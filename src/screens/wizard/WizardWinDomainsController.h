#pragma once
// The wizard's first Windows-share page: the workgroups of the network. Next
// opens the computers of the chosen workgroup.

#include "screens/wizard/WizardWinPageController.h"

namespace quorlane {

class WizardWinDomainsController : public WizardWinPageController {
 protected:
  std::string titleKey() const override;
  std::string textKey() const override;
  std::shared_ptr<WizardWinPageController> nextPageFor(const SMBItem& item) const override;
};

}  // namespace quorlane
