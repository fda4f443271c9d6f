#include "screens/wizard/WizardWinServersController.h"

#include "screens/wizard/WizardWinPrintersController.h"

namespace quorlane {

std::string WizardWinServersController::titleKey() const { return "printers.windows-servers"; }

std::string WizardWinServersController::textKey() const { return "wizard.windows-servers.text"; }

std::shared_ptr<WizardWinPageController> WizardWinServersController::nextPageFor(const SMBItem& item) const {
  auto page = std::make_shared<WizardWinPrintersController>();
  page->setPath(item.path());
  page->setWorkgroup(item.workgroup());
  return page;
}

}  // namespace quorlane
