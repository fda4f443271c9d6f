#pragma once
// The wizard page that prints the test page to the selected printer, with
// that printer's settings editable in the page itself. The end of the job it
// started, good or failed, leads to the result page.

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class PrintSettingsController;
class TestPageProvider;

class WizardTestPageController : public WizardPageController {
 public:
  const std::shared_ptr<RadioGroup>& radioGroup() const { return radioGroup_; }
  const std::shared_ptr<PrintSettingsController>& settingsController() const { return settingsController_; }
  const std::shared_ptr<TestPageProvider>& pageProvider() const { return pageProvider_; }

  void viewDidLoad() override;
  void btnNext_Touched() override;
  void printManager_PrintFinished();

 private:
  void printTestPage();

  std::shared_ptr<RadioGroup> radioGroup_;
  std::shared_ptr<PrintSettingsController> settingsController_;
  // The print manager holds the provider only weakly: the page keeps it.
  std::shared_ptr<TestPageProvider> pageProvider_;
  NotificationCenter::Observer finishedObserver_;
  // Set while a job this page started runs: other jobs' ends are not ours.
  bool awaitingJob_ = false;
};

}  // namespace quorlane
