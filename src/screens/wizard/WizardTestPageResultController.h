#pragma once
// The wizard page after the test print: a good page finishes the wizard, a
// bad one leads to printing through a computer. Of its two option groups at
// most one holds a choice.

#include <memory>

#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardTestPageResultController : public WizardPageController {
 public:
  const std::shared_ptr<RadioGroup>& radioGroup() const { return radioGroup_; }
  const std::shared_ptr<RadioGroup>& radioGroup2() const { return radioGroup2_; }

  void viewDidLoad() override;
  void btnNext_Touched() override;
  void radioGroup_valueSelected(RadioGroup& group, const std::string& value) override;

 private:
  std::shared_ptr<RadioGroup> radioGroup_;
  std::shared_ptr<RadioGroup> radioGroup2_;
};

}  // namespace quorlane
