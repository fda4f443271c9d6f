#include "screens/wizard/WizardWifiNoPrinterController.h"

#include "platform/ui/View.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/views/RadioGroup.h"
#include "screens/wizard/WizardComputerController.h"

namespace quorlane {

void WizardWifiNoPrinterController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.wifi-no-printer.title"));
  auto text = addTextLabel(localized("wizard.wifi-no-printer.text"));
  radioGroup_ = addOptionGroup(
      {"wizard.wifi-no-printer.option.check-wifi", "wizard.wifi-no-printer.option.computer"}, *text);
  setContentHeight(radioGroup_->bottom());
  addNextButton(localized("wizard.buttons.next"));
  addBackButton(localized("wizard.buttons.back"));
  btnNext()->setEnabled(false);
}

void WizardWifiNoPrinterController::btnNext_Touched() {
  if (chose(*radioGroup_, "wizard.wifi-no-printer.option.computer")) {
    push(std::make_shared<WizardComputerController>());
  } else {
    popToFirstPage();
  }
}

}  // namespace quorlane
