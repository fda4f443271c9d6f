#pragma once
// Sets the printing domain the online service is reached at: typed as a
// host, looked up from an organization's four-character access code, or
// reset to the public domain. Closes itself once the choice is made.

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace ui {
class Label;
}  // namespace ui
class CustomShapedTextField;
class RoundRectButton;

class HXServerController : public CustomViewController, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
 public:
  static constexpr int kAccessCodeLength = 4;

  const std::shared_ptr<CustomShapedTextField>& serverTextField() const { return serverTextField_; }
  const std::shared_ptr<CustomShapedTextField>& accesCodeField() const { return accesCodeField_; }
  const std::shared_ptr<RoundRectButton>& btnAction() const { return btnAction_; }
  const std::shared_ptr<RoundRectButton>& btnReset() const { return btnReset_; }
  const std::shared_ptr<ui::Label>& orLabel() const { return orLabel_; }
  const std::shared_ptr<ui::View>& loadingView() const { return loadingView_; }
  bool accessFiledInProgress() const { return accessFiledInProgress_; }

  // Pushes a new one on `from`'s navigation, animated.
  static void pushFrom(const CustomViewController& from);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void btnAction_Touched() { action(); }
  void action();
  void btnReset_Touched();
  void accessCodeInformation(const ValueDict& information);
  // The lookup got no answer: the provider has said why.
  void accessCodeLookupFailed();
  void showLoadingView();
  void hideLoadingView();
  void hideKeyboard();

  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  bool textField_shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                               const std::string& replacement) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  void alertView_clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

 private:
  std::weak_ptr<HXServerController> weakSelf();
  void buildLoadingView();
  void close();

  std::shared_ptr<CustomShapedTextField> serverTextField_;
  std::shared_ptr<CustomShapedTextField> accesCodeField_;
  std::shared_ptr<RoundRectButton> btnAction_;
  std::shared_ptr<RoundRectButton> btnReset_;
  std::shared_ptr<ui::Label> orLabel_;
  std::shared_ptr<ui::View> loadingView_;
  std::shared_ptr<ui::AlertView> confirmation_;
  bool accessFiledInProgress_ = false;
  bool lookupRunning_ = false;
};

}  // namespace quorlane
