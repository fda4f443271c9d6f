#pragma once
// The main menu's one-time offer of the set-up wizard: the first time
// discovery finds printers while none is selected and the main menu is the
// screen in front, an alert asks whether to run the wizard. The built-in
// entry of the print service is no printer found. Shown at most once in the
// life of the installation, never over another screen.

#include <functional>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"

namespace quorlane {

class WizardPrompt : public ui::AlertViewDelegate, public std::enable_shared_from_this<WizardPrompt> {
 public:
  // A prompt that listens to discovery from now on; `inFront` tells whether
  // the main menu is the screen the user sees.
  static std::shared_ptr<WizardPrompt> create(std::function<bool()> inFront);
  ~WizardPrompt() override;

  const std::shared_ptr<ui::AlertView>& alertView() const { return alertView_; }

  // Any thread: the settings and the printer list are read on the main thread.
  void wifiScanner_UpdatedPrinters();
  void alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

 private:
  WizardPrompt() = default;
  void showIfFirstTime();

  std::function<bool()> inFront_;
  std::shared_ptr<ui::AlertView> alertView_;
  NotificationCenter::Observer updatedObserver_;
};

}  // namespace quorlane
