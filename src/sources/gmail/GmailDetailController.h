#pragma once
// The messages of one Gmail label, 20 at a time, more when the list is
// scrolled to its end and the label has more. A message opens in the e-mail
// message screen with its HTML prepared for printing and its printable
// attachments.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

class GmailDetailController : public CustomTableViewController {
 public:
  // Sender, date and subject of a message.
  using RowTexts = std::array<std::string, 3>;

  ~GmailDetailController() override;
  // Leaving, the screen stops the requests of its pages.
  void willMoveToParentViewController(ui::ViewController* parent) override;

  const std::string& labelID() const { return labelID_; }
  void setLabelID(std::string label) { labelID_ = std::move(label); }
  const std::vector<nlohmann::json>& messagesList() const { return messagesList_; }
  const std::vector<RowTexts>& performanceArray() const { return performanceArray_; }
  bool loadMoreStatus() const { return loadMoreStatus_; }
  // Whether a further page is there to be asked for: the last page came
  // with a next page token, or the page asked for failed.
  bool hasMore() const { return hasMore_; }
  const std::shared_ptr<ui::View>& loadMessages() const { return loadMessages_; }
  const std::shared_ptr<ui::View>& noMessagesView() const { return noMessages_; }

  void viewDidLoad() override;
  void loadFinished();
  void noMessages();
  // The page asked for could not be had: its loading line goes, and a
  // later scroll to the end asks for it again.
  void loadFailed();
  void loadMore();
  void loadMoreBegin();
  void loadMoreEnd();

  // [sender, date, subject] of a part's headers.
  static RowTexts createLabelsForCell(const nlohmann::json& headers);
  // The message's HTML with a header block of subject, sender and date.
  static Bytes prepareHTML(const Bytes& html, const nlohmann::json& messagePart);

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  std::shared_ptr<ui::View> createViewForFooter();

  std::string labelID_;
  std::vector<nlohmann::json> messagesList_;
  std::vector<RowTexts> performanceArray_;
  bool loadMoreStatus_ = false;
  bool hasMore_ = false;
  std::shared_ptr<ui::View> loadMessages_;
  std::shared_ptr<ui::View> noMessages_;
  NotificationCenter::Observer pageObserver_;
  NotificationCenter::Observer emptyObserver_;
  NotificationCenter::Observer failureObserver_;
};

}  // namespace quorlane
