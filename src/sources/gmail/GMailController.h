#pragma once
// Gmail's first screen: signs in to Google and lists the mailbox's labels;
// a label opens the list of its messages.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/controls/AlphaButton.h"

namespace quorlane {

class GmailHelper;
class GoogleSignInButton;

class GMailController : public CustomTableViewController {
 public:
  // Leaving the screen (taken off the navigation, or a tablet's detail
  // replaced) stops the requests the Gmail service still runs, retries too.
  ~GMailController() override;
  void willMoveToParentViewController(ui::ViewController* parent) override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  const std::shared_ptr<AlphaButton>& btnSignOut() const { return btnSignOut_; }
  const std::shared_ptr<GoogleSignInButton>& googleSignInButton() const { return googleSignInButton_; }
  const std::vector<nlohmann::json>& labelsList() const { return labelsList_; }
  const std::shared_ptr<ui::View>& loadingProgressView() const { return loadingProgressView_; }

  void refreshButton();
  void loadFinished();
  // The labels could not be had: the loading line goes (the user was told why).
  void loadFailed();
  void btnSignOut_Touched();
  // The label's name as the user reads it: system labels localized.
  static std::string nameForSystemLabel(const std::string& name);

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<GmailHelper> helper_;
  std::shared_ptr<AlphaButton> btnSignOut_;
  std::shared_ptr<GoogleSignInButton> googleSignInButton_;
  std::shared_ptr<ui::View> loadingProgressView_;
  std::vector<nlohmann::json> labelsList_;
  NotificationCenter::Observer listObserver_;
  NotificationCenter::Observer listFailureObserver_;
  NotificationCenter::Observer refreshObserver_;
};

}  // namespace quorlane
