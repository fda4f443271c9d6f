#pragma once
// The logged-in person's account: the user id, and the name and e-mail the
// user may change and save. On a phone the form stays above the keyboard.

#include <memory>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/online/ScreenRequest.h"

namespace quorlane {

namespace ui {
class ScrollView;
}  // namespace ui
class CustomShapedTextField;
class HXPerson;
class RoundRectButton;

class HXUserDetailsController : public CustomViewController,
                                public InetProviderDelegate,
                                public ui::TextFieldDelegate {
 public:
  static constexpr double kContentHeight = 209;

  const std::shared_ptr<CustomShapedTextField>& txtName() const { return txtName_; }
  const std::shared_ptr<CustomShapedTextField>& txtMail() const { return txtMail_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<RoundRectButton>& btnAction() const { return btnAction_; }
  bool presenting() const { return presenting_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void save();
  void btnAction_Touched() { save(); }
  void keyboardWasShown();
  void keyboardWillBeHidden();

  bool textFieldShouldReturn(ui::TextField& field) override;
  void inetProvider_UpdateProfileFinished() override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override;

 private:
  std::shared_ptr<ui::View> addLabel(const ui::Rect& frame, const std::string& text);

  std::shared_ptr<CustomShapedTextField> txtName_;
  std::shared_ptr<CustomShapedTextField> txtMail_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<RoundRectButton> btnAction_;
  bool presenting_ = false;
  ScreenRequest request_;
  // The person whose details are on their way to the service.
  std::shared_ptr<HXPerson> person_;
  NotificationCenter::Observer keyboardShownObserver_;
  NotificationCenter::Observer keyboardHiddenObserver_;
};

}  // namespace quorlane
