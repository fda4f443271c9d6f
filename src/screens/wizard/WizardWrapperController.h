#pragma once
// Shows any screen on the wizard's page stack above a wizard-style bar whose
// Back button leaves it, whatever the wrapped screen does itself.

#include <memory>

#include "screens/controllers/CustomViewController.h"

namespace quorlane {

class InfoGraphicButton;

class WizardWrapperController : public CustomViewController {
 public:
  static constexpr double kBarHeight = 50;

  explicit WizardWrapperController(std::shared_ptr<ui::ViewController> controller)
      : contentController_(std::move(controller)) {}

  const std::shared_ptr<ui::ViewController>& contentController() const { return contentController_; }
  void setContentController(std::shared_ptr<ui::ViewController> controller) {
    contentController_ = std::move(controller);
  }
  const std::shared_ptr<InfoGraphicButton>& btnBack() const { return btnBack_; }

  void viewDidLoad() override;
  void btnBack_Touched();

 private:
  std::shared_ptr<ui::ViewController> contentController_;
  std::shared_ptr<InfoGraphicButton> btnBack_;
};

}  // namespace quorlane
