#include "screens/wizard/WizardComputerController.h"

#include "platform/ui/View.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/views/RadioGroup.h"
#include "screens/wizard/WizardInstallController.h"
#include "screens/wizard/WizardMacController.h"

namespace quorlane {

namespace {
WizardComputerController::Maker& windowsPageMaker() {
  static WizardComputerController::Maker maker;
  return maker;
}
}  // namespace

void WizardComputerController::setWindowsPageMaker(Maker maker) { windowsPageMaker() = std::move(maker); }

void WizardComputerController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.computer.title"));
  auto text = addTextLabel(localized("wizard.computer.text"));
  std::vector<std::string> options = {"wizard.computer.option.mac"};
  // The Windows route shows only in builds that have the share browser pages.
  if (windowsPageMaker()) options.push_back("wizard.computer.option.windows");
  options.push_back("wizard.computer.option.install");
  radioGroup_ = addOptionGroup(options, *text);
  setContentHeight(radioGroup_->bottom());
  addNextButton(localized("wizard.buttons.next"));
  addBackButton(localized("wizard.buttons.back"));
  btnNext()->setEnabled(false);
}

void WizardComputerController::btnNext_Touched() {
  if (chose(*radioGroup_, "wizard.computer.option.mac")) {
    push(std::make_shared<WizardMacController>());
  } else if (windowsPageMaker() && chose(*radioGroup_, "wizard.computer.option.windows")) {
    push(windowsPageMaker()());
  } else {
    push(std::make_shared<WizardInstallController>());
  }
}

}  // namespace quorlane
