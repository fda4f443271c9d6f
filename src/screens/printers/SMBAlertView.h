#pragma once
// A system alert with text fields that hands what the user typed to a block:
// the login form the SMB screens show when a server refuses access, and the
// one-field form the Windows-share screens ask for a printer model with. The
// object keeps itself alive while its alert can still be answered, since the
// buttons run long after the code that made it has returned.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorlane {

namespace ui {
class AlertController;
class ViewController;
}  // namespace ui

class SMBAlertView : public std::enable_shared_from_this<SMBAlertView> {
 public:
  enum AlertType : uint64_t { kPlain = 0, kLogin = 1, kField = 2 };
  using LoginBlock = std::function<void(const std::string& login, const std::string& password)>;
  using FieldBlock = std::function<void(const std::string& text)>;
  using CancelBlock = std::function<void()>;

  // A plain alert builds nothing, so showing it presents nothing.
  static std::shared_ptr<SMBAlertView> initAlertWithTitle(std::string title, std::string message);
  // Cancel runs `cancelAction`, when given: the browse the login was for
  // ends.
  static std::shared_ptr<SMBAlertView> initLoginAlertWithTitle(std::string title, std::string message,
                                                               LoginBlock loginAction, CancelBlock cancelAction = {});
  static std::shared_ptr<SMBAlertView> initFieldAlertWithTitle(std::string title, std::string message,
                                                               std::string text, std::string placeholder,
                                                               FieldBlock submitAction);

  // Presents the alert from the controller on the main thread, later; from
  // any thread.
  void showAlertInViewController(const std::shared_ptr<ui::ViewController>& controller);

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  const std::string& placeholder() const { return placeholder_; }
  const std::string& text() const { return text_; }
  uint64_t alertType() const { return alertType_; }
  const std::shared_ptr<ui::AlertController>& alertCtr() const { return alertCtr_; }
  // The object itself while its alert can be answered.
  const std::shared_ptr<SMBAlertView>& strongSelfReference() const { return strongSelfReference_; }

 private:
  SMBAlertView(uint64_t type, std::string title, std::string message);
  void setupAlertForType(uint64_t type);
  void setupLoginAlert();
  void setupFieldAlert();
  // Runs after either button of a form.
  void answered() { strongSelfReference_.reset(); }

  std::string title_;
  std::string message_;
  std::string placeholder_;
  std::string text_;
  uint64_t alertType_ = kPlain;
  std::shared_ptr<ui::AlertController> alertCtr_;
  LoginBlock loginBlock_;
  CancelBlock cancelBlock_;
  FieldBlock fieldBlock_;
  std::shared_ptr<SMBAlertView> strongSelfReference_;
};

}  // namespace quorlane
