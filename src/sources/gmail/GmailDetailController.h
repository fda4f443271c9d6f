#pragma once
// The messages of one Gmail label, 20 at a time, more when the list is
// scrolled to its end. A message opens in the e-mail message screen with its
// HTML prepared for printing and its printable attachments.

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

  const std::string& labelID() const { return labelID_; }
  void setLabelID(std::string label) { labelID_ = std::move(label); }
  const std::vector<nlohmann::json>& messagesList() const { return messagesList_; }
  const std::vector<RowTexts>& performanceArray() const { return performanceArray_; }
  bool loadMoreStatus() const { return loadMoreStatus_; }
  const std::shared_ptr<ui::View>& loadMessages() const { return loadMessages_; }
  const std::shared_ptr<ui::View>& noMessagesView() const { return noMessages_; }

  void viewDidLoad() override;
  void loadFinished();
  void noMessages();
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
  std::shared_ptr<ui::View> loadMessages_;
  std::shared_ptr<ui::View> noMessages_;
  NotificationCenter::Observer pageObserver_;
  NotificationCenter::Observer emptyObserver_;
};

}  // namespace quorlane
