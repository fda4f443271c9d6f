#pragma once
// Adds a network printer that discovery did not find: the user types its
// IPv4 address and the address is probed off the main thread. A new printer
// closes the screen, unless the user has left it during the probe: then the
// printer is only added, and whatever screen the user is on stays. It shows
// in the list with the next update.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace ui {
class ActivityIndicatorView;
}  // namespace ui
class CustomShapedTextField;
class HXPrinter;
class RoundRectButton;

class AddIPController : public CustomViewController, public ui::TextFieldDelegate {
 public:
  const std::shared_ptr<CustomShapedTextField>& textField() const { return textField_; }
  const std::shared_ptr<RoundRectButton>& btnAction() const { return btnAction_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  // Main thread: whether a check of the typed address is under way.
  bool checking() const { return checking_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // Checks the typed address on a background thread; ignored while a check
  // runs, so two probes never add records for one host.
  void btnAction_Touched();
  void showActivityIndicator();
  void hideActivityIndicator();
  // Background thread: validates and probes `text`, read from the field on
  // the main thread before the check started, as was `chosen`, the printer
  // selected then; none when a printer was added, else what the user is told.
  std::optional<std::string> check(const std::string& text, const std::shared_ptr<HXPrinter>& chosen);

  bool textFieldShouldReturn(ui::TextField& field) override;
  // Lets only digits and dots through; the field itself never edits.
  bool textField_shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                               const std::string& replacement) override;

  // Four dot-separated groups of one to three digits.
  static bool isAddressText(const std::string& text);

 private:
  std::weak_ptr<AddIPController> weakSelf();

  std::shared_ptr<CustomShapedTextField> textField_;
  std::shared_ptr<RoundRectButton> btnAction_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
  bool checking_ = false;
};

}  // namespace quorlane
