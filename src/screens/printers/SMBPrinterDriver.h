#pragma once
// Turns the printer record of a chosen Windows printer share into a selected
// printer: a driver library that knows the share's name takes it; while none
// does, the user is asked for the printer model and the search runs again.
// The Windows-share browser and the wizard's share page both choose this way.

#include <memory>

namespace quorlane {

namespace ui {
class ViewController;
}
class HXPrinter;

class SMBPrinterDriver {
 public:
  // Adds, selects and reports `printer` once a driver is found; otherwise
  // shows the model prompt over the top screen of `page`'s navigation
  // container. A prompt answered after `page` went away does nothing.
  static void findDriverForPrinter(const std::shared_ptr<HXPrinter>& printer,
                                   const std::weak_ptr<ui::ViewController>& page);
};

}  // namespace quorlane
