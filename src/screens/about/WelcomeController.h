#pragma once
// The welcome panel of the branded paper edition: a white card over the
// dimmed screen of the controller that hosts it as a child, closed with OK.

#include <memory>

#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace ui {
class Button;
class View;
}  // namespace ui

class WelcomeController : public CustomViewController {
 public:
  static constexpr double kCardWidth = 300;
  static constexpr double kCardHeight = 420;

  const std::shared_ptr<ui::View>& card() const { return card_; }
  const std::shared_ptr<ui::Button>& okButton() const { return okButton_; }

  // Builds the panel over this controller's view; its host has added the
  // controller as a child and its view as a subview.
  void showKorvellinWelcome();
  // Takes the panel out of the host again.
  void btnClose_Touched();

 private:
  std::shared_ptr<ui::View> card_;
  std::shared_ptr<ui::Button> okButton_;
};

}  // namespace quorlane
