#pragma once
// The driver adapter of the label, mobile and portable printers of the PJ,
// RJ, QL and TD families. It writes nothing to the sender's connection: each
// page image goes to the label printer kit, which reaches the printer over
// the network itself. The papers and capabilities of each model come from the
// bundle resource "PrinterList.plist". The library registry does not know it:
// whoever prints to these printers makes one.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "printing/drivers/HXDriverLibrary.h"

namespace quorlane {

namespace brother {
class BrotherPrinter;
}
class HXPaper;

class BrotherPJMWRJ : public HXDriverLibrary {
 public:
  // The kit's time limit for one page, in seconds.
  static constexpr int kPrintTimeout = 500;

  BrotherPJMWRJ();
  ~BrotherPJMWRJ() override;

  std::string name() const override { return "BrotherPJMWRJ"; }
  // Whether the kit serves a printer of that name (whole name, any case).
  static bool isPJMWRJPrinter(const std::string& name);
  // A paper from a name such as "62mm" or "62mm x 100mm": the numbers are the
  // width and height in millimetres; one number is a continuous roll.
  static std::shared_ptr<HXPaper> paperFromName(const std::string& name);

  // Replaces the printer's papers with those of its "PrinterList" entry.
  bool setDriverDetails(HXPrinter& printer) override;
  // Prints the current page through the kit; false with error() set when the
  // printer is not ready or the kit failed.
  bool print() override;
  void pjwmrj_print();
  void stop() override;
  // The "Capabilities" value of a printer's "PrinterList" entry.
  bool isFuncAvailable(const std::string& function, const std::string& printerName);

  bool configWasSet() const;

  // The paper name the kit prints on for a printer: its profile's paper, the
  // first of its model's papers without one, "A4_CutSheet" on the PJ-673.
  static std::optional<std::string> kitPaperName(const HXPrinter& printer);
  // The kit's IP address for a printer address: the part before any ":".
  static std::string kitAddress(const std::string& address) { return address.substr(0, address.find(':')); }

 private:
  std::shared_ptr<brother::BrotherPrinter> kitPrinter() const;

  mutable std::mutex mutex_;  // guards printer_ against stop() on the main thread
  std::shared_ptr<brother::BrotherPrinter> printer_;  // made for the first page
};

}  // namespace quorlane
