#include "screens/wizard/WizardPrompt.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "printing/drivers/AirPrint.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/wizard/WizardController.h"

namespace quorlane {

std::shared_ptr<WizardPrompt> WizardPrompt::create(std::function<bool()> inFront) {
  auto prompt = std::shared_ptr<WizardPrompt>(new WizardPrompt());
  prompt->inFront_ = std::move(inFront);
  std::weak_ptr<WizardPrompt> weak = prompt;
  prompt->updatedObserver_ = NotificationCenter::defaultCenter().addObserver(
      "WIFISCANNER_UPDATEDPRINTERS", nullptr, [weak](const Notification&) {
        if (auto self = weak.lock()) self->wifiScanner_UpdatedPrinters();
      });
  return prompt;
}

WizardPrompt::~WizardPrompt() {
  if (alertView_) alertView_->setDelegate({});
}

void WizardPrompt::wifiScanner_UpdatedPrinters() {
  // Discovery posts from its own threads; the flag is read and set on the
  // main thread only, so two updates cannot both show the prompt.
  std::weak_ptr<WizardPrompt> weak = weak_from_this();
  dispatch::main([weak] {
    if (auto self = weak.lock()) self->showIfFirstTime();
  });
}

void WizardPrompt::showIfFirstTime() {
  auto& g = globals();
  if (!g.settings || !g.printerList || g.settings->displayedWizardPrompt()) return;
  if (g.currentPrinter || !inFront_ || !inFront_()) return;
  const auto& printers = g.printerList->printers();
  const bool found = std::any_of(printers.begin(), printers.end(),
                                 [](const auto& printer) { return printer->publicId() != AirPrint::kPublicId; });
  if (!found) return;
  // Marked before the answer: closing the application meanwhile still counts.
  g.settings->setDisplayedWizardPrompt(true);
  alertView_ = std::make_shared<ui::AlertView>(std::nullopt, localized("wizard.prompt"), weak_from_this(),
                                               localized("wizard.prompt.cancel"),
                                               std::vector<std::string>{localized("wizard.prompt.ok")});
  alertView_->show();
}

void WizardPrompt::alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
  if (buttonIndex != alert.cancelButtonIndex()) WizardController::present();
  alert.setDelegate({});
  alertView_.reset();
}

}  // namespace quorlane
