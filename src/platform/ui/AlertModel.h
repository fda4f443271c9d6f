#pragma once
// What an alert or action sheet shows and what happens when a button is
// pressed, independent of which kind of alert asked for it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

class TextField;
class View;

struct AlertButton {
  std::string title;
  AlertActionStyle style = AlertActionStyle::Default;
};

struct AlertModel {
  std::optional<std::string> title;
  std::optional<std::string> message;
  std::vector<AlertButton> buttons;
  std::vector<std::shared_ptr<TextField>> textFields;
  bool actionSheet = false;
  // Action sheets on a tablet float next to this rectangle (window points).
  std::optional<Rect> anchor;
  // Called with the pressed button's index, or -1 when dismissed without one.
  std::function<void(int)> onDismiss;
};

}  // namespace quorlane::ui
