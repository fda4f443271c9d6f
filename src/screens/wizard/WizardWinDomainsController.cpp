#include "screens/wizard/WizardWinDomainsController.h"

#include "connectivity/smb/SMBPath.h"
#include "screens/wizard/WizardWinServersController.h"

namespace quorlane {

std::string WizardWinDomainsController::titleKey() const { return "printers.windows-domains"; }

std::string WizardWinDomainsController::textKey() const { return "wizard.windows-domains.text"; }

std::shared_ptr<WizardWinPageController> WizardWinDomainsController::nextPageFor(const SMBItem& item) const {
  auto page = std::make_shared<WizardWinServersController>();
  // The workgroup's name comes from the network: escaped, it names no other host.
  page->setPath(SMBPath::hostPath(item.name()));
  page->setWorkgroup(item.workgroup());
  return page;
}

}  // namespace quorlane
