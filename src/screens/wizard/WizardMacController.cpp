#include "screens/wizard/WizardMacController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/about/ProductSite.h"

namespace quorlane {

void WizardMacController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.mac.title"));
  auto text = addTextLabel(ProductSite::textWithHost("wizard.mac.text"));
  setContentHeight(text->bottom() + 10);
  addNextButton(localized("wizard.buttons.next"));
  addBackButton(localized("wizard.buttons.back"));
}

void WizardMacController::btnNext_Touched() { popToFirstPage(); }

}  // namespace quorlane
