/*
 * Shows one mailbox's messages from the shared IMAP client, newest first, and keeps them in step
 * with the server. Opening selects the mailbox once and then fetches the newest page. A pull sends
 * NOOP so the server reports news, then fetches what follows the last message held; load-more
 * fetches the page before the oldest one held. The selecting_ and updating_ flags carry state from
 * a request to its callback. Fetch ends and errors finish the table's load, and message changes
 * posted by the client reload it.
 */
#include "sources/mail/EmailMailboxController.h"

#include <chrono>

#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/cells/EmailCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "sources/mail/EmailMessageController.h"
#include "sources/mail/Imap.h"
#include "sources/mail/MailDateFormat.h"

namespace quorlane {

namespace {
void setActivity(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }

std::shared_ptr<Imap> client() { return globals().imap; }

// The message a row shows: newest uid at the top.
std::shared_ptr<ImapMessage> messageForRow(int row) {
  // Row 0 is the last message in the client's list: with 5 messages, row 0 reads index 4 and row 4
  // reads index 0. Rows outside the list give null.
  auto imap = client();
  if (!imap || row < 0 || static_cast<size_t>(row) >= imap->messages().size()) return nullptr;
  const auto& messages = imap->messages();
  return messages[messages.size() - 1 - static_cast<size_t>(row)];
}
}  // namespace

// Detached so the table cannot call back into a destroyed screen.
EmailMailboxController::~EmailMailboxController() {
  if (auto& table = tableView()) {
    table->setDataSource({});
    table->setDelegate({});
  }
}

std::shared_ptr<EmailMailboxController> EmailMailboxController::self() {
  return std::static_pointer_cast<EmailMailboxController>(shared());
}

void EmailMailboxController::viewDidLoad() {
  MoreTableViewController::viewDidLoad();
  std::weak_ptr<EmailMailboxController> weak = self();
  // Only notices posted by the shared client are heard, and the weak reference ignores any that
  // arrive after the screen is gone.
  changedObserver_ = NotificationCenter::defaultCenter().addObserver(
      Imap::kChangedMessagesNotification, client().get(), [weak](const Notification&) {
        if (auto screen = weak.lock()) screen->imap_ChangedMessages();
      });
  // Either finishes at once for a mailbox that is already selected, or finds the SELECT that the
  // list started still under way.
  openMailbox();
}

void EmailMailboxController::imap_ChangedMessages() {
  if (!isViewLoaded()) return;
  tableView()->reloadData();
  animateOnFinishLoad();
  updateEmptyNote();
}

void EmailMailboxController::updateEmptyNote() {
  if (!isViewLoaded()) return;
  auto imap = client();
  // Said once the server has told how many there are: none.
  const bool empty = imap && !selecting_ && imap->selectedMailbox() &&
                     imap->selectedMailbox()->name() == mailboxName() && imap->exists() == 0 &&
                     imap->messages().empty();
  if (!empty) {
    if (emptyNote_) emptyNote_->removeFromSuperview();
    emptyNote_.reset();
    return;
  }
  // Made once and kept until the mailbox is no longer empty, so repeated checks add no second
  // label.
  if (emptyNote_) return;
  emptyNote_ = ui::make<ui::Label>(ui::Rect{0, 20, tableView()->width(), 40});
  emptyNote_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  emptyNote_->setTextAlignment(ui::TextAlignment::Center);
  emptyNote_->setText(localized("email.mailbox.empty"));
  tableView()->addSubview(emptyNote_);
}

void EmailMailboxController::openMailbox() {
  setTitle(ImapMailbox::decodeName(mailboxName()));
  auto imap = client();
  if (!imap) return;
  // Already the client's selected mailbox, so there is no SELECT: it only finishes the load and
  // checks emptiness.
  if (imap->selectedMailbox() && imap->selectedMailbox()->name() == mailboxName()) {
    if (isViewLoaded()) finishLoad();
    updateEmptyNote();
    return;
  }
  // The list opens the mailbox before it shows the screen, which opens it
  // again on loading: one SELECT serves both.
  if (selecting_) return;
  selecting_ = true;
  setActivity(true);
  imap->deselectMailbox();
  // The answer arrives in imap_SelectFinished or imap_Error, and either one clears selecting_.
  imap->select(self(), mailboxName());
  if (isViewLoaded()) tableView()->reloadData();
}

void EmailMailboxController::imap_SelectFinished() {
  selecting_ = false;
  // A screen the user has left asks the server nothing more.
  if (!hasLeftSince(shownVisit_) && canLoadMore()) {
    startUpdateNoExamine();
  } else {
    setActivity(false);
    updateEmptyNote();
  }
}

// With exists 0 and nothing held this is false, which leads to the empty note instead of a fetch.
bool EmailMailboxController::canLoadMore() {
  auto imap = client();
  return imap && imap->messages().size() < imap->exists();
}

// Pull-to-refresh path: the fetch follows from imap_NoopFinished, and updating_ makes its end
// stamp the last update time.
void EmailMailboxController::startUpdate() {
  MoreTableViewController::startUpdate();
  setActivity(true);
  updating_ = true;
  // NOOP, not EXAMINE: it keeps the mailbox selected and brings the
  // server's news, expunges included, before its end.
  if (auto imap = client()) imap->noop(self());
}

// Used right after SELECT, which already brought the counts, so the fetch starts without a NOOP.
void EmailMailboxController::startUpdateNoExamine() {
  MoreTableViewController::startUpdate();
  setActivity(true);
  updating_ = true;
  fetchNewMessages();
}

void EmailMailboxController::imap_NoopFinished() { fetchNewMessages(); }

void EmailMailboxController::fetchNewMessages() {
  auto imap = client();
  if (!imap) return;
  uint32_t exists = imap->exists();
  uint32_t first;
  // With messages held, fetch all after the last one: last 100 and exists 103 give 101..103. With
  // none, fetch the newest page: exists 100 with kPageSize 20 gives 81..100, and exists 7 gives
  // 1..7.
  if (!imap->messages().empty()) {
    first = imap->messages().back()->sequenceNumber() + 1;
  } else {
    first = exists <= kPageSize ? 1 : exists - (kPageSize - 1);
  }
  // Nothing new, including exists 0 with nothing held, ends the load without a request.
  if (first > exists) {
    imap_FetchFinished();
    return;
  }
  imap->fetch(self(), first, exists, kHeaderFilter);
}

void EmailMailboxController::startLoadMore() {
  MoreTableViewController::startLoadMore();
  setActivity(true);
  auto imap = client();
  if (!imap) return;
  // A known message whose number was not renewed yet gives nothing to load.
  int64_t last = imap->messages().empty() ? int64_t{imap->exists()}
                                          : int64_t{imap->messages().front()->sequenceNumber()} - 1;
  if (last <= 0) {
    imap_FetchFinished();
    return;
  }
  auto end = static_cast<uint32_t>(last);
  uint32_t first = end <= kPageSize ? 1 : end - (kPageSize - 1);
  imap->fetch(self(), first, end, kHeaderFilter);
}

void EmailMailboxController::imap_FetchFinished() {
  setActivity(false);
  // Only a pull records the time; the end of a load-more leaves the time as it was.
  if (updating_) {
    setLastUpdate(std::chrono::system_clock::now());
    updating_ = false;
  }
  if (isViewLoaded()) finishLoad();
  updateEmptyNote();
}

void EmailMailboxController::imap_Error(const std::string& text, bool show) {
  // Clearing selecting_ lets a later openMailbox try the SELECT again.
  selecting_ = false;
  setActivity(false);
  // The pull ends with the error; the list keeps what it showed.
  updating_ = false;
  if (isViewLoaded()) finishLoad();
  if (show && !hasLeftSince(shownVisit_)) Utils::alertError(text);
}

int EmailMailboxController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  auto imap = client();
  return imap ? static_cast<int>(imap->messages().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> EmailMailboxController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "mailboxCell";
  auto cell = std::dynamic_pointer_cast<EmailCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  if (!cell) cell = std::make_shared<EmailCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  auto message = messageForRow(path.row);
  if (!message) return cell;
  std::string senders;
  // Each sender shows its name, or its address when the name is empty, joined by commas.
  for (const auto& [name, address] : message->fromAddresses()) {
    senders += (senders.empty() ? "" : ", ") + (name.empty() ? address : name);
  }
  cell->textLabel()->setText(senders);
  cell->detailTextLabel()->setText(message->subject().value_or(""));
  auto date = message->date();
  // Dates are formatted against the current time; a message without a date shows nothing.
  cell->dateLabel()->setText(date ? MailDateFormat::forList(*date, Date::now()) : "");
  return cell;
}

std::optional<double> EmailMailboxController::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return EmailCell::preferredHeight();
}

void EmailMailboxController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto message = messageForRow(path.row);
  if (!message) {
    // The row outlived its message (the mailbox changed under it): say so.
    QLOG_INFO("Incorrect message index");
    table.deselectRowAtIndexPath(path, true);
    Utils::alertError(localized("email.message.not-loaded"));
    return;
  }
  auto screen = std::make_shared<EmailMessageController>();
  // The uid, unlike a sequence number, does not shift when other messages are expunged.
  screen->setUid(message->uid());
  // Pushed on this screen's own navigation stack when it has one, otherwise into the detail
  // column.
  if (auto navigation = customNavigationController()) {
    navigation->pushViewController(screen, true);
  } else {
    pushDetailController(screen);
  }
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
