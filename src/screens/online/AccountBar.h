#pragma once
// The 60-point account button across the top of a list screen, with a grey
// line under it; the screen's table moves down below the two.

#include <functional>
#include <memory>

namespace quorlane {

namespace ui {
class TableView;
class View;
}  // namespace ui
class AlphaButton;

class AccountBar {
 public:
  static constexpr double kHeight = 60;

  // Adds the button and the line to `view` and moves `table` below them.
  static std::shared_ptr<AlphaButton> addToView(ui::View& view, ui::TableView& table, std::function<void()> action);
};

}  // namespace quorlane
