#pragma once
// What the browser hears from its favourites and history dialogs.

#include <string>

namespace quorlane {

class WebBookmarksDelegate {
 public:
  virtual ~WebBookmarksDelegate() = default;
  // The user chose a favourite or a history entry.
  virtual void webBookmarksController_SelectedAddress(const std::string& address) = 0;
  // The add-favourite dialog stored its favourite.
  virtual void webAddBookmarkController_Done() = 0;
};

}  // namespace quorlane
