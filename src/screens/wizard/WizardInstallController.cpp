#include "screens/wizard/WizardInstallController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/about/ProductSite.h"

namespace quorlane {

void WizardInstallController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.install.title"));
  auto text = addTextLabel(ProductSite::textWithHost("wizard.install.text"));
  setContentHeight(text->bottom() + 10);
  addNextButton(localized("wizard.install.next"));
  addBackButton(localized("wizard.buttons.back"));
}

void WizardInstallController::btnNext_Touched() { popToFirstPage(); }

}  // namespace quorlane
