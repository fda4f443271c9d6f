#pragma once
// The messages of one mailbox, newest first, 21 at a time: pull down for new
// mail, pull up for older mail. Choosing a message opens the message screen.

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "screens/controllers/MoreTableViewController.h"
#include "sources/mail/ImapClient.h"
#include "sources/mail/ImapMailbox.h"

namespace quorlane {

namespace ui {
class Label;
}

class EmailMailboxController : public MoreTableViewController, public ImapClient {
 public:
  // Messages fetched for the first page and for every page loaded further down.
  static constexpr uint32_t kPageSize = 21;
  // Only the header fields the list shows; PEEK leaves the messages unread.
  static constexpr const char* kHeaderFilter = "BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT)]";

  ~EmailMailboxController() override;

  const std::string& mailboxName() const { return mailbox_->name(); }
  void setMailboxName(std::string name) {
    auto mailbox = std::make_shared<ImapMailbox>();
    mailbox->setName(std::move(name));
    mailbox_ = std::move(mailbox);
  }
  // One of the client's listed mailboxes, shared rather than copied: its
  // name may be as long as a reply.
  void setMailbox(std::shared_ptr<const ImapMailbox> mailbox) { mailbox_ = std::move(mailbox); }

  void viewDidLoad() override;
  void openMailbox();
  bool canLoadMore() override;
  void startUpdate() override;
  void startUpdateNoExamine();
  void startLoadMore() override;

  void imap_SelectFinished() override;
  void imap_NoopFinished() override;
  void imap_FetchFinished() override;
  void imap_Error(const std::string& text, bool show) override;
  void imap_ChangedMessages();

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<EmailMailboxController> self();
  // Fetches the messages above the newest known one (the first page when
  // none is known).
  void fetchNewMessages();
  // A word on the empty list of a mailbox that holds no message.
  void updateEmptyNote();

  std::shared_ptr<const ImapMailbox> mailbox_ = std::make_shared<ImapMailbox>();
  bool updating_ = false;
  bool selecting_ = false;
  // visit() when the screen was made: the tablet's list opens the mailbox
  // before the screen shows.
  uint64_t shownVisit_ = 0;
  NotificationCenter::Observer changedObserver_;
  std::shared_ptr<ui::Label> emptyNote_;
};

}  // namespace quorlane
