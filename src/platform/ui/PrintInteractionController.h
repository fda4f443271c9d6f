#pragma once
// The print dialog: for PDF documents (the printing items) it lets the user
// pick one of the print service's destinations, then shows the printer
// options with a paper the destination takes, as sheets from the bottom of
// a phone or next to a rectangle on a tablet; on Print every item goes to
// that destination. The destinations and their papers are looked for on a
// worker while the window keeps answering, under a sheet that says so and
// whose Cancel closes the dialog; each sheet shows once they are found.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintPaper.h"
#include "platform/ui/PrintService.h"
#include "platform/ui/PrintingItem.h"

namespace quorlane::ui {

class PrintInteractionController;
class View;

class PrintInteractionControllerDelegate {
 public:
  virtual ~PrintInteractionControllerDelegate() = default;
  // The paper to print on out of those offered; null leaves it to the dialog.
  virtual std::shared_ptr<PrintPaper> printInteractionController_choosePaper(
      PrintInteractionController&, const std::vector<std::shared_ptr<PrintPaper>>& /*papers*/) {
    return nullptr;
  }
  // The options close, after Print as after Cancel.
  virtual void printInteractionControllerWillDismissPrinterOptions(PrintInteractionController&) {}
};

class PrintInteractionController : public std::enable_shared_from_this<PrintInteractionController> {
 public:
  // After the options closed and the print service is done with the items:
  // how the submission ended (cancelled also after Cancel on the options).
  using CompletionHandler = std::function<void(PrintInteractionController&, const PrintService::Outcome& outcome)>;

  static constexpr const char* kPrintTitle = "Print";
  static constexpr const char* kCancelTitle = "Cancel";
  static constexpr const char* kOptionsTitle = "Printer Options";
  // The sheet that shows while printers or a printer's papers are looked for.
  static constexpr const char* kWaitingTitle = "Please wait";

  static std::shared_ptr<PrintInteractionController> sharedPrintController();
  // Whether `item` is a PDF document with at least one page.
  static bool canPrintItem(const PrintingItem& item);

  const std::shared_ptr<PrintInfo>& printInfo() const { return printInfo_; }
  void setPrintInfo(std::shared_ptr<PrintInfo> info) { printInfo_ = std::move(info); }
  void setDelegate(std::weak_ptr<PrintInteractionControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool showsNumberOfCopies() const { return showsNumberOfCopies_; }
  void setShowsNumberOfCopies(bool shows) { showsNumberOfCopies_ = shows; }
  // PDF documents, each submitted as a job of its own; let go when the
  // options close.
  const PrintingItems& printingItems() const { return printingItems_; }
  void setPrintingItems(PrintingItems items) { printingItems_ = std::move(items); }

  // A sheet of the dialog is on screen.
  bool isPresented() const;
  // From a present until the options close: a sheet is on screen, or what
  // the next one shows is being looked for.
  bool isBusy() const { return isPresented() || lookingUp_; }
  // The paper of the options on screen.
  const std::shared_ptr<PrintPaper>& paper() const { return paper_; }
  // The destination picked for the options on screen.
  const std::optional<PrintService::Destination>& destination() const { return destination_; }

  // False, showing nothing, while the dialog is busy or when there is
  // nothing printable. The destinations show once they are found.
  bool presentAnimated(bool animated, CompletionHandler completion);
  // `rect` in `view`'s coordinates.
  bool presentFromRect(const Rect& rect, const View* view, bool animated, CompletionHandler completion);
  // Closes the options as Cancel would, also while a sheet is still being
  // looked for.
  void dismissAnimated(bool animated);
  // Ends the print service's submission of the items last printed, at once
  // (see PrintService::Submission); its completion then runs as after
  // Cancel, with no alert. True when the printer has a document whole:
  // the job is withdrawn there, and the completion tells how that ended.
  bool cancelJob();

 private:
  bool present(std::optional<Rect> anchor, CompletionHandler completion);
  // Runs `work` on a worker, then on the main thread what it answers,
  // unless the dialog was closed meanwhile.
  using Show = std::function<void(PrintInteractionController&)>;
  // `waiting` shows meanwhile, with Cancel.
  void lookUp(std::string waiting, std::function<Show()> work);
  // The first sheet: the destinations, or word that there are none.
  void presentDestinations(std::vector<PrintService::Destination> destinations);
  // The second sheet, once the picked destination's papers are known: the
  // options for it.
  void lookUpOptions(PrintService::Destination destination);
  void presentOptions(PrintService::Destination destination, const std::vector<std::shared_ptr<PrintPaper>>& offered,
                      std::optional<Size> pageSize);
  uint64_t presentSheet(std::string message, std::vector<std::string> buttons, std::function<void(int)> closed,
                        std::string title = kOptionsTitle);
  std::shared_ptr<PrintPaper> choosePaper(const std::vector<std::shared_ptr<PrintPaper>>& offered,
                                          std::optional<Size> pageSize);
  void optionsClosed(bool print);

  std::shared_ptr<PrintInfo> printInfo_ = std::make_shared<PrintInfo>();
  std::weak_ptr<PrintInteractionControllerDelegate> delegate_;
  bool showsNumberOfCopies_ = true;
  PrintingItems printingItems_;
  std::shared_ptr<PrintPaper> paper_;
  std::optional<PrintService::Destination> destination_;
  std::optional<Rect> anchor_;
  CompletionHandler completion_;
  uint64_t alertId_ = 0;
  // A look-up under way, and the number of the last one started: an answer
  // of any other is dropped.
  bool lookingUp_ = false;
  uint64_t lookUps_ = 0;
  // The submission last started; cancelling one that ended changes nothing.
  std::shared_ptr<PrintService::Submission> submission_;
};

}  // namespace quorlane::ui
