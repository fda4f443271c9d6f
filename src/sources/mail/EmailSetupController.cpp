/*
 * Sets up an IMAP account through two forms that share one table section: a simple one (address,
 * password, "show more") and an advanced one (username, password, server, port, security, "hide
 * more"), with a Verify row in a section of its own. Going to the advanced form, or verifying from
 * the simple one, fills the advanced fields from the address: a matching entry in the bundled
 * providers XML supplies the server and security, otherwise the address's own parts are used.
 * Verify hands the typed account to the shared IMAP object; only once a session has been verified
 * does it replace `globals().imap` and post the done notification. `manualSetup_` picks the form,
 * and `formCells` gives the row order that selection, focus and row animation all rely on.
 */
#include "sources/mail/EmailSetupController.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screens/cells/SettingsCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "sources/mail/Imap.h"
#include "sources/mail/ImapConnection.h"
#include "sources/mail/MailText.h"

namespace quorlane {

namespace {

constexpr const char* kApplicationTitle = "Quorlane";
constexpr int kSecuritySSL = 1;
constexpr int kSecurityTLS = 2;
constexpr unsigned kAnyArrowDirection = 0xF;
// Bottom inset given to the table while the keyboard shows on a phone.
constexpr double kKeyboardFooterHeight = 216;

void setActivity(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }

// "protocol[+security]://server": lower-case letters, then letters and "+".
std::optional<EmailSetupController::Record> parseUri(const std::string& uri) {
  size_t at = 0;
  while (at < uri.size() && uri[at] >= 'a' && uri[at] <= 'z') ++at;
  if (at == 0) return std::nullopt;
  EmailSetupController::Record record{{"protocol", uri.substr(0, at)}};
  if (at < uri.size() && uri[at] == '+') {
    size_t start = ++at;
    while (at < uri.size() && ((uri[at] >= 'a' && uri[at] <= 'z') || uri[at] == '+')) ++at;
    // A bare "+" ("imap+://x") adds no security key; the security text may carry a further "+", as
    // in "ssl+".
    if (at > start) record["security"] = uri.substr(start, at - start);
  }
  if (uri.compare(at, 3, "://") != 0) return std::nullopt;
  if (at + 3 < uri.size()) record["server"] = uri.substr(at + 3);
  return record;
}

// The address split at its first "@" when that is neither first nor last.
std::optional<std::pair<std::string, std::string>> splitAddress(const std::string& email) {
  // Example: "a@b@c" splits into "a" and "b@c"; "@x" and "x@" split into nothing.
  size_t at = email.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= email.size()) return std::nullopt;
  return std::make_pair(email.substr(0, at), email.substr(at + 1));
}

}  // namespace

EmailSetupController::EmailSetupController() : CustomTableViewController(ui::TableViewStyle::Grouped) {}

// The popover, the alert and the table may still hold this screen as their delegate; they are let
// go of here so that nothing calls back into a screen that is being destroyed.
EmailSetupController::~EmailSetupController() {
  if (popover_) popover_->dismissPopoverAnimated(false);
  if (alertView_) alertView_->setDelegate({});
  if (auto& table = tableView()) {
    table->setDataSource({});
    table->setDelegate({});
  }
}

std::shared_ptr<EmailSetupController> EmailSetupController::self() {
  return std::static_pointer_cast<EmailSetupController>(shared());
}

std::shared_ptr<SettingsCell> EmailSetupController::makeFieldCell(const std::string& labelKey,
                                                                  const std::string& placeholder) {
  // The handler holds only a weak pointer, so the field, which the screen owns through its cell,
  // does not keep the screen alive.
  auto cell = std::make_shared<SettingsCell>(ui::TableViewCellStyle::Default, "");
  cell->textLabel()->setText(localized(labelKey));
  auto& field = cell->textField();
  field->setPlaceholder(placeholder);
  field->setAutocorrection(false);
  field->setAutocapitalization(false);
  field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
  std::weak_ptr<EmailSetupController> weak = self();
  field->addTarget(
      [weak](ui::Control& control) {
        if (auto screen = weak.lock()) screen->textField_EditingChanged(static_cast<ui::TextField&>(control));
      },
      ui::controlevent::EditingChanged);
  return cell;
}

std::shared_ptr<ui::TableViewCell> EmailSetupController::makeActionCell(const std::string& labelKey,
                                                                       const ui::Font& font) {
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  cell->textLabel()->setText(localized(labelKey));
  cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
  cell->textLabel()->setFont(font);
  return cell;
}

void EmailSetupController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  // Recorded so that answers arriving after the user has left can be ignored by `hasLeftSince`.
  shownVisit_ = visit();
  setTitle(localized("email.settings.title"));
  // A missing or unreadable file gives empty contents; `recordForDomain` copes with `providers_`
  // being null.
  std::ifstream file(Paths::resource(kProvidersFile), std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  providers_ = XmlElement::elementWithData(contents.str());

  cellEmail_ = makeFieldCell("email.settings.email", "name@example.com");
  cellEmail_->textField()->setKeyboardType(ui::KeyboardType::EmailAddress);
  cellPassword_ = makeFieldCell("email.settings.password", "password");
  cellPassword_->textField()->setSecureTextEntry(true);
  cellUsername_ = makeFieldCell("email.settings.username", "user");
  cellUsername_->textField()->setKeyboardType(ui::KeyboardType::EmailAddress);
  cellHost_ = makeFieldCell("email.settings.server", "imap.example.com");
  cellHost_->textField()->setKeyboardType(ui::KeyboardType::URL);
  cellPort_ = makeFieldCell("email.settings.port", "143");
  cellPort_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
  cellSecurity_ = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "");
  cellSecurity_->textLabel()->setText(localized("email.settings.security"));
  cellSecurity_->textLabel()->setFont(ui::Font::systemFontOfSize(17));
  cellSecurity_->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cellShowMore_ = makeActionCell("email.settings.show-more", ui::Font::systemFontOfSize(15));
  cellHideMore_ = makeActionCell("email.settings.hide-more", ui::Font::systemFontOfSize(15));
  cellVerify_ = makeActionCell("email.settings.verify", ui::Font::boldSystemFontOfSize(17));
  // These two calls come after the cells exist, because they read `cellSecurity_`, `cellVerify_`
  // and the field texts.
  showSecurity();
  validateSetup();

  // The hint is shown only until the setting records that it has been displayed.
  if (auto settings = globals().settings; settings && !settings->displayedEmailHint()) {
    Utils::alert(MailText::fill(localized("email.settings.hint"), kApplicationTitle), localized("email.settings.title"));
    settings->setDisplayedEmailHint(true);
  }
  // Only on a phone; `textFieldShouldReturn` likewise scrolls only on a phone.
  if (!DeviceTraits::isTablet()) {
    std::weak_ptr<EmailSetupController> weak = self();
    auto& center = NotificationCenter::defaultCenter();
    keyboardShowObserver_ =
        center.addObserver(ui::Application::KeyboardWillShowNotification, nullptr, [weak](const Notification&) {
          if (auto screen = weak.lock()) screen->keyboardWasShown();
        });
    keyboardHideObserver_ =
        center.addObserver(ui::Application::KeyboardWillHideNotification, nullptr, [weak](const Notification&) {
          if (auto screen = weak.lock()) screen->keyboardWillBeHidden();
        });
  }
}

// Room below the rows lets the lower ones scroll above the keyboard. An
// inset, not a footer view: a new footer reloads the table, which takes the
// edited field out of the window and ends its editing before a key lands.
void EmailSetupController::keyboardWasShown() {
  auto inset = tableView()->contentInset();
  inset.bottom = kKeyboardFooterHeight;
  tableView()->setContentInset(inset);
}

void EmailSetupController::keyboardWillBeHidden() {
  auto inset = tableView()->contentInset();
  inset.bottom = 0;
  tableView()->setContentInset(inset);
}

std::string EmailSetupController::fieldText(const std::shared_ptr<SettingsCell>& cell) const {
  return cell->textField()->text();
}

void EmailSetupController::setFieldText(const std::shared_ptr<SettingsCell>& cell, const std::string& text) {
  cell->textField()->setText(text);
}

void EmailSetupController::showSecurity() {
  // Depends on `selectedSecurity_` being a valid index into `securityOptions_`.
  cellSecurity_->detailTextLabel()->setText(securityOptions_[static_cast<size_t>(selectedSecurity_)]);
}

std::vector<std::shared_ptr<ui::TableViewCell>> EmailSetupController::formCells() const {
  // The row order fixes the row numbers used elsewhere. In the advanced form, row 4 is security
  // and row 5 is "hide more"; in the simple form, row 2 is "show more". `switchForm` depends on
  // rows 0 and 2 differing between the two forms and on rows 3 to 5 existing only in the advanced
  // one.
  if (manualSetup_) return {cellUsername_, cellPassword_, cellHost_, cellPort_, cellSecurity_, cellHideMore_};
  return {cellEmail_, cellPassword_, cellShowMore_};
}

std::optional<EmailSetupController::Record> EmailSetupController::recordForDomain(const std::string& domain) const {
  if (!providers_) return std::nullopt;
  // The first provider whose domain matches, ignoring case, and whose incoming URI parses is used;
  // entries that fail to parse are skipped rather than ending the search.
  for (const auto& provider : providers_->children()) {
    if (provider->name() != "provider") continue;
    auto providerDomain = provider->getAttribute("domain");
    if (!providerDomain || lowercase(*providerDomain) != lowercase(domain)) continue;
    auto incoming = provider->getChild("incoming");
    auto uri = incoming ? incoming->getAttribute("uri") : std::nullopt;
    auto record = uri ? parseUri(*uri) : std::nullopt;
    if (!record) continue;
    if (auto label = provider->getAttribute("label")) (*record)["label"] = *label;
    // At this point `incoming` cannot be null, because a record was parsed from its URI.
    if (auto username = incoming->getAttribute("username")) (*record)["username"] = *username;
    return record;
  }
  return std::nullopt;
}

void EmailSetupController::translateSimpleToAdvanced() {
  // An address without a usable "@" leaves every advanced field as it was.
  auto parts = splitAddress(fieldText(cellEmail_));
  if (!parts) return;
  const auto& [local, domain] = *parts;
  auto record = recordForDomain(domain);
  // Set for any matching provider, even one that is not IMAP; `imap_Error` uses it to decide
  // whether to add the hint about entering settings by hand.
  foundAutoConfig_ = record.has_value();
  if (record && (*record)["protocol"] == "imap") {
    auto username = (*record)["username"];
    setFieldText(cellUsername_, username == "$email" ? fieldText(cellEmail_) : username == "$domain" ? domain : local);
    setFieldText(cellHost_, (*record)["server"]);
    auto security = (*record)["security"];
    // An "ssl" provider uses the implicit-TLS port; "tls" and any other security value use the
    // default IMAP port, with TLS chosen only for "tls" or "tls+".
    if (security == "ssl" || security == "ssl+") {
      selectedSecurity_ = kSecuritySSL;
      setFieldText(cellPort_, std::to_string(ImapConnection::kImplicitTlsPort));
    } else {
      selectedSecurity_ = security == "tls" || security == "tls+" ? kSecurityTLS : 0;
      setFieldText(cellPort_, std::to_string(Settings::kDefaultImapPort));
    }
  } else {
    setFieldText(cellUsername_, local);
    setFieldText(cellHost_, domain);
    setFieldText(cellPort_, std::to_string(Settings::kDefaultImapPort));
    selectedSecurity_ = 0;
  }
  showSecurity();
}

bool EmailSetupController::verifyEnabled() const { return cellVerify_ && cellVerify_->textLabel()->isEnabled(); }

void EmailSetupController::validateSetup() {
  // The simple form needs only an address that splits at its "@"; the advanced form needs a
  // username and a server, but the port may be left empty.
  bool valid = manualSetup_ ? !fieldText(cellUsername_).empty() && !fieldText(cellHost_).empty()
                            : splitAddress(fieldText(cellEmail_)).has_value();
  // `verifyEnabled` reads this label state, so taps on a disabled Verify row do nothing.
  cellVerify_->textLabel()->setEnabled(valid);
  cellVerify_->setSelectionStyle(valid ? ui::TableViewCellSelectionStyle::Gray : ui::TableViewCellSelectionStyle::None);
}

void EmailSetupController::textField_EditingChanged(ui::TextField& field) {
  // Edits to any field but the address, the shared password included, count as manual changes, so
  // leaving the advanced form will ask before discarding them.
  if (&field != cellEmail_->textField().get()) manualChanged_ = true;
  validateSetup();
}

bool EmailSetupController::textFieldShouldReturn(ui::TextField& field) {
  auto cells = formCells();
  for (size_t i = 0; i < cells.size(); ++i) {
    // Only `SettingsCell` rows hold text fields; the security row and the action rows fail this
    // cast and are skipped.
    auto settingsCell = std::dynamic_pointer_cast<SettingsCell>(cells[i]);
    if (!settingsCell || settingsCell->textField().get() != &field) continue;
    // Focus moves to the next text field in form order. After the last one (the port, or the
    // password in the simple form) nothing receives focus.
    for (size_t next = i + 1; next < cells.size(); ++next) {
      auto nextCell = std::dynamic_pointer_cast<SettingsCell>(cells[next]);
      if (!nextCell) continue;
      nextCell->textField()->becomeFirstResponder();
      if (!DeviceTraits::isTablet()) {
        tableView()->scrollToRowAtIndexPath({0, static_cast<int>(next)}, ui::TableViewScrollPosition::Top, true);
      }
      break;
    }
    break;
  }
  // Returning false stops the field from acting on Return beyond the focus change made here.
  return false;
}

void EmailSetupController::showAdvancedOptions() {
  manualSetup_ = true;
  // The advanced fields are filled next, from the address, so the form counts as unchanged at this
  // point.
  manualChanged_ = false;
  translateSimpleToAdvanced();
  // The fields are filled before the rows reload, so the inserted rows already show their values.
  switchForm();
}

void EmailSetupController::hideAdvancedOptions() {
  if (!manualChanged_) {
    hideAdvancedOptions_Confirmed();
    return;
  }
  alertView_ = std::make_shared<ui::AlertView>(localized("email.settings.hide-advanced"), std::nullopt, self(),
                                               localized("button.cancel"),
                                               std::vector<std::string>{localized("button.ok")});
  alertView_->show();
}

void EmailSetupController::alertView_didDismissWithButtonIndex(ui::AlertView&, int buttonIndex) {
  alertView_.reset();
  // Button 1 is the first button after Cancel, which is OK.
  if (buttonIndex == 1) hideAdvancedOptions_Confirmed();
}

void EmailSetupController::hideAdvancedOptions_Confirmed() {
  // The advanced fields keep their text; the next "show more" refills them from the address
  // whenever the address splits.
  manualSetup_ = false;
  switchForm();
}

void EmailSetupController::switchForm() {
  // Rows 0 and 2 change their content; rows 3 to 5 exist only in the advanced form.
  std::vector<ui::IndexPath> advancedRows{{0, 3}, {0, 4}, {0, 5}};
  auto& table = tableView();
  // `manualSetup_` must already hold the new form: inside the update the table counts rows through
  // `formCells`, and the change from 3 rows to 6 (or back) must match the three rows inserted or
  // deleted.
  table->beginUpdates();
  table->reloadRowsAtIndexPaths({{0, 0}}, manualSetup_ ? ui::TableViewRowAnimation::Left : ui::TableViewRowAnimation::Right);
  table->reloadRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Fade);
  if (manualSetup_) {
    table->insertRowsAtIndexPaths(advancedRows, ui::TableViewRowAnimation::Top);
  } else {
    table->deleteRowsAtIndexPaths(advancedRows, ui::TableViewRowAnimation::Bottom);
  }
  table->endUpdates();
  validateSetup();
}

void EmailSetupController::chooseSecurity() {
  securityChooser_ = std::make_shared<SettingValuesController>();
  securityChooser_->setDelegate(std::static_pointer_cast<SettingValuesControllerDelegate>(self()));
  securityChooser_->setTitle(cellSecurity_->textLabel()->text());
  securityChooser_->setItems(securityOptions_);
  securityChooser_->setSelectedIndex(selectedSecurity_);
  if (DeviceTraits::isTablet()) {
    popover_ = std::make_shared<ui::PopoverController>(securityChooser_);
    popover_->setPopoverContentSize({320, 460});
    auto anchor = cellSecurity_->detailTextLabel()->frame();
    // On a tablet the popover points at the security value, with its rectangle widened by 10
    // points on every side.
    popover_->presentPopoverFromRect(
        {anchor.x() - 10, anchor.y() - 10, anchor.width() + 20, anchor.height() + 20}, cellSecurity_.get(),
        kAnyArrowDirection, true);
  } else if (auto navigation = customNavigationController()) {
    navigation->pushViewController(securityChooser_, true);
  }
}

void EmailSetupController::settingValuesController_SelectedItem(SettingValuesController& list) {
  if (!DeviceTraits::isTablet()) {
    if (auto navigation = customNavigationController()) navigation->popViewControllerAnimated(true);
  }
  // An index outside the list is clamped to its nearest end.
  selectedSecurity_ = std::clamp(list.selectedIndex(), 0, static_cast<int>(securityOptions_.size()) - 1);
  manualChanged_ = true;
  if (popover_) popover_->dismissPopoverAnimated(true);
  popover_.reset();
  showSecurity();
  // The whole table reloads so that the security row shows the value just chosen.
  tableView()->reloadData();
}

void EmailSetupController::verify() {
  // One verification at a time; `verifying_` is cleared again by whichever of `imap_ListFinished`
  // or `imap_Error` answers.
  if (verifying_) return;
  cellEmail_->textField()->resignFirstResponder();
  // The simple form re-derives the server settings from the address on every Verify, so the
  // provider's settings are what get tested.
  if (!manualSetup_) translateSimpleToAdvanced();
  auto imap = globals().imap;
  if (!globals().settings || !imap) return;
  // Checked with what was typed on a session of its own; nothing is stored
  // before the server has accepted it.
  verifying_ = true;
  setActivity(true);
  imap->verify(self(), typedAccount());
}

ImapAccount EmailSetupController::typedAccount() const {
  ImapAccount account;
  account.username = fieldText(cellUsername_);
  account.password = fieldText(cellPassword_);
  account.host = fieldText(cellHost_);
  // Empty or non-numeric text gives port 0.
  account.port = std::atoi(fieldText(cellPort_).c_str());
  account.security = selectedSecurity_;
  return account;
}

void EmailSetupController::imap_ListFinished() {
  setActivity(false);
  verifying_ = false;
  auto imap = globals().imap;
  // With no verified session there is nothing to install, and the screen stays as it is.
  auto verified = imap ? imap->takeVerifiedSession() : nullptr;
  if (!verified) return;
  // The account is set up, whether or not the user waited for it here.
  globals().imap = verified;
  // The screen itself is passed as the notification's sender.
  NotificationCenter::defaultCenter().post(kDoneNotification, this);
  // On the tablet the account's first mailbox takes this screen's place.
  if (!DeviceTraits::isTablet() && !hasLeftSince(shownVisit_)) closeSelf(true);
}

void EmailSetupController::imap_Error(const std::string& text, bool show) {
  setActivity(false);
  verifying_ = false;
  // A screen the user has left says nothing more.
  if (show && !hasLeftSince(shownVisit_)) {
    // Settings guessed from the address alone: the user may have to enter them.
    const bool guessed = !manualSetup_ && !foundAutoConfig_;
    Utils::alertError(guessed ? text + "\n\n" + localized("email.settings.no-autoconfig") : text);
  }
}

// Section 0 holds the current form; section 1 holds only Verify.
int EmailSetupController::numberOfSectionsInTableView(ui::TableView&) { return 2; }

int EmailSetupController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  return section == 0 ? static_cast<int>(formCells().size()) : 1;
}

std::shared_ptr<ui::TableViewCell> EmailSetupController::tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                                        const ui::IndexPath& path) {
  if (path.section != 0) return cellVerify_;
  auto cells = formCells();
  // A row outside the form falls back to the Verify cell.
  return path.row >= 0 && static_cast<size_t>(path.row) < cells.size() ? cells[static_cast<size_t>(path.row)]
                                                                        : cellVerify_;
}

void EmailSetupController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // What a tap does is chosen by row position in the current form, following the order in
  // `formCells`.
  if (path.section == 1) {
    if (verifyEnabled()) verify();
  } else if (!manualSetup_ && path.row == 2) {
    showAdvancedOptions();
  } else if (manualSetup_ && path.row == 5) {
    hideAdvancedOptions();
  } else if (manualSetup_ && path.row == 4) {
    chooseSecurity();
  }
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
