#include "screens/wizard/WizardCompletedController.h"

#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

void WizardCompletedController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.completed.title"));
  std::string text = localized("wizard.completed.text");
  auto& printer = globals().currentPrinter;
  std::string name = printer ? printer->title().value_or("") : "";
  if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
  auto label = addTextLabel(text);
  setContentHeight(label->bottom() + 10);
  addNextButton(localized("wizard.completed.next"));
}

void WizardCompletedController::btnNext_Touched() {
  if (auto presenter = ModalPresenter::shared()) presenter->dismissModalController();
}

}  // namespace quorlane
