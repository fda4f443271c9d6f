#pragma once
// The printer that the print dialog stands for. At launch it adds one
// synthetic record, the "AirPrint printer", to the printer list; a job on it
// reaches the dialog as one PDF document, printed with the orientation,
// colour mode, copies and paper of the record's profile. Main thread only,
// except sharedAirPrint().

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/PrintInteractionController.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace ui {
class View;
}

class AirPrint : public ui::PrintInteractionControllerDelegate, public std::enable_shared_from_this<AirPrint> {
 public:
  static constexpr const char* kTitle = "AirPrint printer";
  static constexpr const char* kPublicId = "AirPrint";
  static constexpr const char* kProtocol = "AIRPRINT";
  static constexpr const char* kJobName = "Document from App";

  static std::shared_ptr<AirPrint> sharedAirPrint();

  // Makes the synthetic record with its papers and adds it to the printer list.
  void configureAirPrint();
  // Gives the record the dialog's paper list again and its profile the
  // paper of the locale: Letter in en_US, A4 elsewhere.
  void setPaperDetails();
  const std::shared_ptr<HXPrinter>& airPrintPrinter() const { return airPrintPrinter_; }

  // Shows the dialog for a PDF document, anchored at `buttonRect` in `view`
  // on a tablet. False, showing nothing, when the dialog cannot print it or
  // is busy with another. `finished` hears how the dialog's job ended.
  bool printFile(const std::shared_ptr<const ui::PrintingItem>& document, ui::Rect buttonRect,
                 const std::shared_ptr<ui::View>& view,
                 ui::PrintInteractionController::CompletionHandler finished = nullptr);

  // Ends the submission of the dialog's last job at once: a job the printer
  // has not taken is never made, and nothing is said of it. True when the
  // printer has the job whole: it is withdrawn there, and `finished` hears
  // how that ended.
  bool cancelJob();

  // The offered paper named like the selected profile's paper; none lets
  // the dialog choose.
  std::shared_ptr<ui::PrintPaper> printInteractionController_choosePaper(
      ui::PrintInteractionController& controller, const std::vector<std::shared_ptr<ui::PrintPaper>>& papers) override;
  // Tells the print manager that its job is now the print service's.
  void printInteractionControllerWillDismissPrinterOptions(ui::PrintInteractionController& controller) override;

  // From handing a job to the dialog until its options close.
  bool isPrinting() const { return isPrinting_; }
  void setIsPrinting(bool printing) { isPrinting_ = printing; }

  // The dialog's papers as the printer record lists them.
  static HXPrinter::Papers papers();

 private:
  std::shared_ptr<HXPrinter> airPrintPrinter_;
  bool isPrinting_ = false;
};

}  // namespace quorlane
