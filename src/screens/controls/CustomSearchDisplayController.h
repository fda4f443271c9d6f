#pragma once
// The search bar's companion: while the user edits an empty query it dims the
// list under the bar with a half-black overlay and stops the list from
// scrolling; a tap on the overlay clears the query and ends editing.

#include <memory>

#include "screens/controls/CustomSearchBar.h"

namespace quorlane {

namespace ui {
class Button;
}

class CustomSearchDisplayController : public CustomSearchBarDelegate,
                                      public std::enable_shared_from_this<CustomSearchDisplayController> {
 public:
  // Place the bar in its final superview first: the overlay is sized to it.
  static std::shared_ptr<CustomSearchDisplayController> initWithSearchBar(std::shared_ptr<CustomSearchBar> bar);

  const std::shared_ptr<CustomSearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<ui::Button>& grayView() const { return grayView_; }
  // Editing, or holding a query.
  bool active() const;

  void grayView_Touched();
  bool searchBarShouldBeginEditing(CustomSearchBar& bar) override;
  bool searchBarShouldEndEditing(CustomSearchBar& bar) override;
  void searchBar_textDidChange(CustomSearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(CustomSearchBar& bar) override;

 private:
  CustomSearchDisplayController() = default;
  // Shows the overlay for an empty query; the list scrolls only without it.
  void showOverlay(bool shown);

  std::shared_ptr<CustomSearchBar> searchBar_;
  std::shared_ptr<ui::Button> grayView_;
  bool searchBarEditing_ = false;
};

}  // namespace quorlane
