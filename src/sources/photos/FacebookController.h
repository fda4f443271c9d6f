#pragma once
// The social-network source: a login band with the user's picture, the
// albums that hold photos with their covers, and an album row that opens
// the album as a photo grid.

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class Button;
class ImageView;
}  // namespace ui

class FacebookController : public CustomTableViewController, public ui::AlertViewDelegate {
 public:
  static constexpr double kLoginBand = 60;

  bool authorizing() const { return authorizing_; }
  const nlohmann::json& albums() const { return albums_; }
  const std::shared_ptr<ui::Button>& loginButton() const { return loginButton_; }
  const std::shared_ptr<ui::ImageView>& ivLogin() const { return ivLogin_; }
  const std::shared_ptr<ui::AlertView>& alertView() const { return alertView_; }

  void viewDidLoad() override;
  // Leaving, the album request ends.
  void willMoveToParentViewController(ui::ViewController* parent) override;
  void refreshLogin();
  void startAuthorization();
  void facebookHelper_Finished(const Notification& note);
  void loadAlbums();
  void btnLogin_Touched();
  void logout();

  void alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  // Ends the album request under way; the covers still on their way are
  // dropped as they come.
  void stopAlbums();

  bool authorizing_ = false;
  std::shared_ptr<HttpTask> albumsRequest_;
  // Counts the album lists asked for: a cover answers only the list it was
  // asked for.
  uint64_t albumsListing_ = 0;
  nlohmann::json albums_ = nlohmann::json::array();
  std::shared_ptr<ui::Button> loginButton_;
  std::shared_ptr<ui::ImageView> ivLogin_;
  std::shared_ptr<ui::AlertView> alertView_;
  NotificationCenter::Observer finishedObserver_;
};

}  // namespace quorlane
