#include "screens/wizard/WizardTestPageResultController.h"

#include "platform/ui/View.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/views/RadioGroup.h"
#include "screens/wizard/WizardCompletedController.h"
#include "screens/wizard/WizardComputerController.h"

namespace quorlane {

void WizardTestPageResultController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.test-print-result.title"));
  auto text = addTextLabel(localized("wizard.test-print-result.text"));
  radioGroup_ = addOptionGroup({"wizard.test-print-result.option.good-page"}, *text);
  auto text2 = addTextLabel(localized("wizard.test-print-result.text2"), radioGroup_->bottom());
  radioGroup2_ = addOptionGroup({"wizard.test-print-result.option.computer"}, *text2);
  setContentHeight(radioGroup2_->bottom());
  addNextButton(localized("wizard.buttons.next"));
  addBackButton(localized("wizard.buttons.back"));
  btnNext()->setEnabled(false);
}

void WizardTestPageResultController::radioGroup_valueSelected(RadioGroup& group, const std::string& value) {
  WizardPageController::radioGroup_valueSelected(group, value);
  auto& other = &group == radioGroup_.get() ? radioGroup2_ : radioGroup_;
  other->setSelectedIndex(RadioGroup::kNoSelection);
}

void WizardTestPageResultController::btnNext_Touched() {
  if (chose(*radioGroup2_, "wizard.test-print-result.option.computer")) {
    push(std::make_shared<WizardComputerController>());
  } else {
    push(std::make_shared<WizardCompletedController>());
  }
}

}  // namespace quorlane
