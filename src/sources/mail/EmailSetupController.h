/*
 * A single object runs the mail account form. As a table controller it builds section 0 from
 * formCells, whose cells differ between the simple and the advanced form. As a text-field, alert,
 * value-list and IMAP client delegate it also receives every edit, confirmation, security choice
 * and server answer. Those callbacks and the table methods share the cell pointers and flags
 * below, so verifyEnabled and the table layout reflect whatever state the last callback left.
 */
#pragma once
// Collects the mail account: in the simple form an address and a password,
// with the server settings filled from the provider list among the
// resources; in the advanced form the server settings themselves. Verifies
// the account by listing its mailboxes on a session of its own, and stores
// it only once the server has accepted it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/settings/SettingValuesController.h"
#include "sources/mail/Imap.h"
#include "sources/mail/ImapClient.h"

namespace quorlane {

namespace ui {
class PopoverController;
class TextField;
}  // namespace ui
class SettingsCell;
class XmlElement;

class EmailSetupController : public CustomTableViewController,
                             public ImapClient,
                             public ui::TextFieldDelegate,
                             public ui::AlertViewDelegate,
                             public SettingValuesControllerDelegate {
 public:
  static constexpr const char* kDoneNotification = "EMAILSETUPCONTROLLER_DONE";
  static constexpr const char* kProvidersFile = "email_providers.xml";
  // A provider record: "label", "server", "protocol", "security", "username".
  using Record = std::map<std::string, std::string>;

  EmailSetupController();
  ~EmailSetupController() override;

  void viewDidLoad() override;

  // Gives no value when the domain has no provider record; a found record carries the keys listed
  // for Record.
  std::optional<Record> recordForDomain(const std::string& domain) const;
  void translateSimpleToAdvanced();
  void validateSetup();
  void verify();
  void showAdvancedOptions();
  void hideAdvancedOptions();
  void hideAdvancedOptions_Confirmed();
  void textField_EditingChanged(ui::TextField& field);
  bool textFieldShouldReturn(ui::TextField& field) override;
  void keyboardWasShown();
  void keyboardWillBeHidden();
  void settingValuesController_SelectedItem(SettingValuesController& list) override;
  // Imap::verify ends in this callback. It lists every mailbox on a newly created session, and
  // Imap::takeVerifiedSession hands that session out only once its login has succeeded, otherwise
  // returning null.
  void imap_ListFinished() override;
  // Imap::reportError calls each client of the failed commands once, in the order they last asked,
  // and passes show as true only to the last of them.
  void imap_Error(const std::string& text, bool show) override;
  void alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

  bool manualSetup() const { return manualSetup_; }
  bool manualChanged() const { return manualChanged_; }
  bool verifying() const { return verifying_; }
  bool foundAutoConfig() const { return foundAutoConfig_; }
  int selectedSecurity() const { return selectedSecurity_; }
  bool verifyEnabled() const;
  const std::shared_ptr<SettingsCell>& cellEmail() const { return cellEmail_; }
  const std::shared_ptr<SettingsCell>& cellUsername() const { return cellUsername_; }
  const std::shared_ptr<SettingsCell>& cellPassword() const { return cellPassword_; }
  const std::shared_ptr<SettingsCell>& cellHost() const { return cellHost_; }
  const std::shared_ptr<SettingsCell>& cellPort() const { return cellPort_; }

  int numberOfSectionsInTableView(ui::TableView& table) override;
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  // Imap's commands take their client as a shared pointer and keep it in the request until the
  // answer arrives, so the controller passes itself to them through this.
  std::shared_ptr<EmailSetupController> self();
  // The account as the form holds it.
  ImapAccount typedAccount() const;
  std::shared_ptr<SettingsCell> makeFieldCell(const std::string& labelKey, const std::string& placeholder);
  std::shared_ptr<ui::TableViewCell> makeActionCell(const std::string& labelKey, const ui::Font& font);
  // The cells of section 0 in the current form.
  std::vector<std::shared_ptr<ui::TableViewCell>> formCells() const;
  std::string fieldText(const std::shared_ptr<SettingsCell>& cell) const;
  void setFieldText(const std::shared_ptr<SettingsCell>& cell, const std::string& text);
  void showSecurity();
  void switchForm();
  void chooseSecurity();

  // Root of the provider list read from kProvidersFile.
  std::shared_ptr<XmlElement> providers_;
  std::shared_ptr<SettingsCell> cellEmail_, cellUsername_, cellPassword_, cellHost_, cellPort_;
  std::shared_ptr<ui::TableViewCell> cellSecurity_, cellShowMore_, cellHideMore_, cellVerify_;
  bool verifying_ = false;
  uint64_t shownVisit_ = 0;
  bool manualSetup_ = false;
  bool manualChanged_ = false;
  bool foundAutoConfig_ = false;
  // Three labels in a fixed order; selectedSecurity_ starts at 0, the first of them.
  const std::vector<std::string> securityOptions_{"None", "SSL", "TLS"};
  int selectedSecurity_ = 0;
  std::shared_ptr<ui::PopoverController> popover_;
  std::shared_ptr<SettingValuesController> securityChooser_;
  std::shared_ptr<ui::AlertView> alertView_;
  NotificationCenter::Observer keyboardShowObserver_;
  NotificationCenter::Observer keyboardHideObserver_;
};

}  // namespace quorlane
