#pragma once
// A list screen that fills its list asynchronously: it opens loading (a dark
// box with a spinner) and ends either with rows or with the empty or error
// message.

#include <memory>
#include <optional>
#include <string>

#include "screens/controllers/EmptyTableViewController.h"

namespace quorlane {

namespace ui {
class ActivityIndicatorView;
}

class ActivityTableViewController : public EmptyTableViewController {
 public:
  static constexpr double kActivityBoxSize = 60;

  using EmptyTableViewController::EmptyTableViewController;

  const std::shared_ptr<ui::View>& activityView() const { return activityView_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

  void viewDidLoad() override;

  // Hides the message and shows the spinning box.
  void startActivity();
  // Ends loading on the main thread (callable from any thread): with an empty
  // list or an error the message shows (the error's text when given),
  // otherwise the table reloads.
  void finishActivityWithEmptySet(bool emptySet, const std::optional<std::string>& error);

 private:
  void finishActivity(bool emptySet, const std::optional<std::string>& error);

  std::shared_ptr<ui::View> activityView_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};

}  // namespace quorlane
