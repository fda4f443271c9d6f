#pragma once
// Base of every set-up wizard page: a grey title bar with the wizard icon, a
// scrolling content area and a grey button bar whose Back and Next buttons
// are sized from their titles. Pages build their body with the helpers here
// and move on through the wizard's page stack.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/views/RadioGroupDelegate.h"

namespace quorlane {

namespace ui {
class Label;
class ScrollView;
}  // namespace ui
class InfoGraphicButton;
class RadioGroup;

class WizardPageController : public CustomViewController, public RadioGroupDelegate {
 public:
  static constexpr double kTitleBarHeight = 50;

  // The wizard's grey of the title bar, the button bar and the wrapper's bar.
  static ui::Color wizardGrey();
  // 90 points on the phones whose screen is 812 or 896 points high, else 50.
  static double buttonBarHeight();
  // The margin of the bar buttons: 10 on the phone, 40 on the tablet.
  static double buttonMargin();
  // A wizard-style bar button with its arrow image and title label inside.
  static std::shared_ptr<InfoGraphicButton> makeBarButton(const ui::Rect& frame, const std::string& title,
                                                          bool next);

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::View>& buttonView() const { return buttonView_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<InfoGraphicButton>& btnBack() const { return btnBack_; }
  const std::shared_ptr<InfoGraphicButton>& btnNext() const { return btnNext_; }

  void viewDidLoad() override;
  void addNextButton(const std::string& title);
  void addBackButton(const std::string& title);
  virtual void btnNext_Touched() {}
  virtual void btnBack_Touched();
  void radioGroup_valueSelected(RadioGroup& group, const std::string& value) override;

 protected:
  // The body's text label under `top` (10 points below it).
  std::shared_ptr<ui::Label> addTextLabel(const std::string& text, double top = 0);
  // An option group of the localized texts of `keys` under `above`; Next
  // stays disabled until a choice is made.
  std::shared_ptr<RadioGroup> addOptionGroup(const std::vector<std::string>& keys, const ui::View& above);
  void setContentHeight(double height);
  // Moves on to `page` on the wizard's stack.
  void push(const std::shared_ptr<ui::ViewController>& page);
  // Back to the page the wizard opened with.
  void popToFirstPage();
  // Whether `group`'s choice is the option of `key`.
  static bool chose(const RadioGroup& group, const std::string& key);

 private:
  std::shared_ptr<InfoGraphicButton> addBarButton(const std::string& title, bool next);

  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::View> buttonView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<InfoGraphicButton> btnBack_;
  std::shared_ptr<InfoGraphicButton> btnNext_;
};

}  // namespace quorlane
