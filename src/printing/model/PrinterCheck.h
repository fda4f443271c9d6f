#pragma once
// The printers whose own port is being looked at right now, outside the
// discovery cycle (the stored printer at launch). While a printer is listed
// here, its being offline only means its state is not known yet. The end of
// a look is posted as "PRINTER_CHECKED" with the printer as object. Main
// thread only.

#include <memory>

namespace quorlane {

class HXPrinter;

class PrinterCheck {
 public:
  static constexpr const char* kCheckedNotification = "PRINTER_CHECKED";

  static bool pending(const HXPrinter& printer);
  // The caller keeps the printer alive until end().
  static void begin(const std::shared_ptr<HXPrinter>& printer);
  static void end(const std::shared_ptr<HXPrinter>& printer);
};

}  // namespace quorlane
