#pragma once
// The wizard page that asks which kind of computer the printer hangs on: a
// Mac, a Windows computer, or one that gets the desktop print client.

#include <functional>
#include <memory>

#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardComputerController : public WizardPageController {
 public:
  using Maker = std::function<std::shared_ptr<ui::ViewController>()>;
  // Makes the first page of the Windows route; set by start-up when the
  // share browser pages exist.
  static void setWindowsPageMaker(Maker maker);

  void viewDidLoad() override;
  void btnNext_Touched() override;
  const std::shared_ptr<RadioGroup>& radioGroup() const { return radioGroup_; }
 private:
  std::shared_ptr<RadioGroup> radioGroup_;
};

}  // namespace quorlane
