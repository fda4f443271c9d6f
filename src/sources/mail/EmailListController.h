/*
 * Declares the mailbox-list screen as its own IMAP client and alert delegate. As a result, list
 * results, errors and the logout confirmation all arrive as calls on the same object that owns the
 * table.
 */
#pragma once
// The entry screen of the e-mail source: who is signed in, the account's
// mailboxes, and the way to the account set-up and to sign out.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "screens/controllers/CustomTableViewController.h"
#include "sources/mail/ImapClient.h"
#include "sources/mail/ImapMailbox.h"

namespace quorlane {

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class SimpleButton;

class EmailListController : public CustomTableViewController, public ImapClient, public ui::AlertViewDelegate {
 public:
  // Height of the login bar across the top; the table is placed below it.
  static constexpr double kBarHeight = 60;

  ~EmailListController() override;

  const std::shared_ptr<ui::Label>& lLogin() const { return lLogin_; }
  const std::shared_ptr<SimpleButton>& loginButton() const { return loginButton_; }

  void viewDidLoad() override;
  void showSetupPrompt();
  void showUser();
  void completeAccountOpening();
  void openSetup();
  void openMailbox(const std::shared_ptr<const ImapMailbox>& mailbox);
  void btnLogin_Touched();
  void logout();
  void emailSetupController_Done();

  void imap_ListFinished() override;
  void imap_Error(const std::string& text, bool show) override;
  void alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<EmailListController> self();

  std::shared_ptr<SimpleButton> loginButton_;
  std::shared_ptr<ui::Label> lLogin_;
  std::shared_ptr<ui::ImageView> ivLogin_;
  // The pending logout confirmation, held while it is shown and released as soon as it is
  // dismissed.
  std::shared_ptr<ui::AlertView> alertView_;
  // Holds the observation of the set-up's done notification made in viewDidLoad.
  NotificationCenter::Observer doneObserver_;
  // Visit number taken in viewDidLoad; hasLeftSince compares against it to drop late IMAP answers.
  // It is 0 until the view loads.
  uint64_t shownVisit_ = 0;
};

}  // namespace quorlane
