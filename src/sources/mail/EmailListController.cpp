/*
 * Drives the e-mail entry screen from the shared IMAP client. On loading it builds a login bar
 * over the table; with an account that can log in it shows the user and lists the mailboxes,
 * otherwise it prompts for set-up. The rows come from selectableMailboxes, rebuilt on each call,
 * so the row count, the cells and the selection all read the same filtered list. The end of the
 * list, a finished set-up and a confirmed logout each lead back to reloading the table. Answers
 * arriving after the user left are dropped by comparing against the visit recorded in viewDidLoad.
 */
#include "sources/mail/EmailListController.h"

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/cells/BaseCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/SimpleButton.h"
#include "screens/views/TableHeaderView.h"
#include "sources/mail/EmailMailboxController.h"
#include "sources/mail/EmailSetupController.h"
#include "sources/mail/Imap.h"
#include "sources/mail/MailText.h"

namespace quorlane {

namespace {
// Requests started on this screen turn the system network indicator on, and their end or error
// turns it off.
void setActivity(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }
std::shared_ptr<Imap> client() { return globals().imap; }

// The mailboxes a row offers: a folder that only holds others cannot be opened.
std::vector<std::shared_ptr<ImapMailbox>> selectableMailboxes() {
  std::vector<std::shared_ptr<ImapMailbox>> shown;
  if (auto imap = client()) {
    for (const auto& mailbox : imap->mailboxes()) {
      if (!mailbox->noselect()) shown.push_back(mailbox);
    }
  }
  // Built afresh on each call: row indices point into this copy, so the row count, the cells and
  // the selection agree only while the client's mailbox list stays unchanged between their calls.
  return shown;
}
}  // namespace

// Passing no client to logout means no answer comes back to a screen being destroyed; the alert
// and table delegates are cleared so neither calls into it afterwards.
EmailListController::~EmailListController() {
  // Leaving the source ends the session.
  if (auto imap = client()) imap->logout(nullptr);
  setActivity(false);
  if (alertView_) alertView_->setDelegate({});
  if (auto& table = tableView()) {
    table->setDataSource({});
    table->setDelegate({});
  }
}

// Typed shared pointer to this screen, handed to the IMAP client and to the alert as the object
// they call back.
std::shared_ptr<EmailListController> EmailListController::self() {
  return std::static_pointer_cast<EmailListController>(shared());
}

void EmailListController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  // hasLeftSince compares against this visit, so list results and errors that arrive after the
  // user has left are not shown.
  shownVisit_ = visit();
  VNTAnalytics::log("source_open_email");
  setTitle(localized("email.title"));
  placeTableBelowBand(kBarHeight);

  // The button target and the observer hold only a weak reference, so a tap or notification after
  // the screen is gone does nothing.
  std::weak_ptr<EmailListController> weak = self();
  // The bar is the login button itself, spanning the top kBarHeight points above the table, so a
  // tap anywhere on it reaches btnLogin_Touched.
  loginButton_ = ui::make<SimpleButton>(ui::Rect{0, 0, view()->width(), kBarHeight});
  loginButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  loginButton_->addTarget(
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->btnLogin_Touched();
      },
      ui::controlevent::TouchUpInside);
  view()->addSubview(loginButton_);
  lLogin_ = ui::make<ui::Label>(ui::Rect{5, 0, view()->width() - 10, kBarHeight});
  // The screen may be laid out at the window's width first and put in a
  // narrower column afterwards: the label follows the bar's width.
  lLogin_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  lLogin_->setBackgroundColor(ui::Color::clearColor());
  // Touches pass through the label to the button beneath it.
  lLogin_->setUserInteractionEnabled(false);
  // Two lines: the set-up prompt needs them in the tablet's narrow column.
  lLogin_->setNumberOfLines(2);
  // Inside the button, whose name it then is for a script.
  loginButton_->addSubview(lLogin_);
  // The icon sits at the bar's left edge; showUser starts the label 5 points past its right edge.
  ivLogin_ = ui::make<ui::ImageView>(ui::Rect{0, 9, 49, 42});
  ivLogin_->setImage(ui::Image::imageNamed("main_menu_emails"));
  ivLogin_->setAutoresizingMask(ui::autoresizing::FlexibleRightMargin | ui::autoresizing::FlexibleBottomMargin);
  view()->addSubview(ivLogin_);

  auto imap = client();
  // With an account that can log in, the list starts at once: an empty reference with the pattern
  // "*" asks for every mailbox, and the answer arrives in imap_ListFinished or imap_Error.
  if (imap && imap->canLogin()) {
    showUser();
    setActivity(true);
    imap->list(self(), "", "*");
  } else {
    showSetupPrompt();
    // On a tablet the set-up opens in the detail column at once; on a phone it waits for a tap on
    // the bar.
    if (DeviceTraits::isTablet()) openSetup();
  }
  // Registered for any sender: a finished set-up shows the user and refreshes the list.
  doneObserver_ = NotificationCenter::defaultCenter().addObserver(
      EmailSetupController::kDoneNotification, nullptr, [weak](const Notification&) {
        if (auto screen = weak.lock()) screen->emailSetupController_Done();
      });
}

void EmailListController::showSetupPrompt() {
  ivLogin_->setHidden(true);
  // With the icon hidden, the prompt takes the full bar width less 5 points on each side.
  lLogin_->setFrame({5, 0, loginButton_->width() - 10, kBarHeight});
  lLogin_->setTextAlignment(ui::TextAlignment::Center);
  lLogin_->setText(localized("email.noaccount"));
}

void EmailListController::showUser() {
  ivLogin_->setHidden(false);
  // With the 49-point icon at x 0, the label starts at 54 and ends 10 points short of the bar's
  // right edge.
  double left = ivLogin_->frame().maxX() + 5;
  lLogin_->setFrame({left, 0, loginButton_->width() - left - 10, kBarHeight});
  lLogin_->setTextAlignment(ui::TextAlignment::Center);
  auto settings = globals().settings;
  std::string user = settings ? settings->imapUsername().value_or("") : "";
  std::string host = settings ? settings->imapHost().value_or("") : "";
  // A username that already holds '@' is shown as it is; otherwise '@' and the host are appended.
  // Missing settings read as empty strings.
  lLogin_->setText(user.find('@') != std::string::npos ? user : user + "@" + host);
}

// When signed in, a tap asks to confirm the logout, answered in
// alertView_didDismissWithButtonIndex; otherwise a phone opens the set-up, while a tablet does
// nothing here.
void EmailListController::btnLogin_Touched() {
  auto imap = client();
  if (imap && imap->canLogin()) {
    alertView_ = std::make_shared<ui::AlertView>(MailText::fill(localized("service-auth.confirm-logout"), "email"),
                                                 std::nullopt, self(), localized("button.cancel"),
                                                 std::vector<std::string>{localized("button.ok")});
    alertView_->show();
    return;
  }
  if (!DeviceTraits::isTablet()) openSetup();
}

void EmailListController::alertView_didDismissWithButtonIndex(ui::AlertView&, int buttonIndex) {
  // Index 0 is the cancel button and any other confirms. The alert is dropped first, so a later
  // tap can build a new one.
  alertView_.reset();
  if (buttonIndex != 0) logout();
}

void EmailListController::logout() {
  // Nothing the account still had on its way is answered any more.
  if (auto imap = client()) imap->logout(nullptr);
  setActivity(false);
  tableView()->reloadData();
  Settings::resetImapSettings();
  showSetupPrompt();
  openSetup();
}

void EmailListController::imap_ListFinished() {
  setActivity(false);
  // Only a screen that is still shown goes on to fill the list and, on a tablet, open the first
  // mailbox.
  if (!hasLeftSince(shownVisit_)) completeAccountOpening();
}

void EmailListController::imap_Error(const std::string& text, bool show) {
  setActivity(false);
  // An error after the user has left is not shown, but the indicator is still turned off.
  if (show && !hasLeftSince(shownVisit_)) Utils::alertError(text);
}

// On a tablet the detail column gets the first selectable mailbox, its row marked without
// animation; with no selectable mailbox, or on a phone, the list is only reloaded.
void EmailListController::completeAccountOpening() {
  tableView()->reloadData();
  auto mailboxes = selectableMailboxes();
  if (DeviceTraits::isTablet() && !mailboxes.empty()) {
    tableView()->selectRowAtIndexPath(ui::IndexPath{0, 0}, false, ui::TableViewScrollPosition::None);
    openMailbox(mailboxes.front());
  }
}

// Reached through the set-up's done notification.
void EmailListController::emailSetupController_Done() {
  showUser();
  if (DeviceTraits::isTablet()) {
    completeAccountOpening();
    return;
  }
  // The set-up screen closes itself: this one never closes what is on top.
  tableView()->reloadData();
}

void EmailListController::openSetup() { pushDetailController(std::make_shared<EmailSetupController>()); }

// The mailbox is opened before the push, so its SELECT is already under way when the screen loads
// and calls openMailbox again, and no second SELECT is sent.
void EmailListController::openMailbox(const std::shared_ptr<const ImapMailbox>& mailbox) {
  auto screen = std::make_shared<EmailMailboxController>();
  screen->setMailbox(mailbox);
  screen->openMailbox();
  pushDetailController(screen);
}

int EmailListController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(selectableMailboxes().size());
}

std::shared_ptr<ui::TableViewCell> EmailListController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
  static const std::string kIdentifier = "emailListCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<BaseCell>(ui::TableViewCellStyle::Default, kIdentifier);
  // Cells are reused, so the font and accessory are set on every cell, new or dequeued.
  cell->textLabel()->setFont(ui::Font::systemFontOfSize(15));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  auto mailboxes = selectableMailboxes();
  // A row beyond the current list keeps the reused cell's old text instead of reading out of
  // range.
  if (path.row >= 0 && static_cast<size_t>(path.row) < mailboxes.size()) {
    cell->textLabel()->setText(ImapMailbox::decodeName(mailboxes[static_cast<size_t>(path.row)]->name()));
  }
  return cell;
}

std::shared_ptr<ui::View> EmailListController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::headerWithWidth(view()->width(), localized("email.mailboxes"));
}

std::optional<double> EmailListController::tableView_heightForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::preferredHeight();
}

void EmailListController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto mailboxes = selectableMailboxes();
  // A row outside the freshly filtered list, such as after the mailboxes changed since the last
  // reload, is only logged.
  if (path.row < 0 || static_cast<size_t>(path.row) >= mailboxes.size()) {
    QLOG_INFO("Incorrect mailbox index");
    return;
  }
  openMailbox(mailboxes[static_cast<size_t>(path.row)]);
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
