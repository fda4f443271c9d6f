/*
 * Drives printing as a chain of action sheets: present() looks up printers on a worker, the chosen
 * printer is asked for its papers on a worker, the options sheet offers Print, and optionsClosed()
 * hands the items to PrintService or reports a cancel. Each look-up shows a waiting sheet whose
 * Cancel ends the whole dialog; lookingUp_ and the turn counter lookUps_ make late results and
 * stale cancels do nothing. alertId_ names the sheet on screen, 0 for none. The items and
 * completion are taken once, when the options close.
 */
#include "platform/ui/PrintInteractionController.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PrintService.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

namespace {
// The Print button's index: presentSheet puts given buttons first and Cancel last.
constexpr int kPrintIndex = 0;
constexpr const char* kChooseMessage = "Choose a printer";
constexpr const char* kNoPrinterMessage = "No printer was found.";
constexpr const char* kPrinterPaper = "The printer's paper";
constexpr const char* kLookingForPrinters = "Looking for printers…";

// Null when the item has no document or no first page; the size then plays no part in choosing
// paper.
std::optional<Size> firstPageSize(const PrintingItem& item) {
  auto document = item.document();
  auto page = document ? document->page(0) : std::nullopt;
  if (!page) return std::nullopt;
  return Size{page->size().width, page->size().height};
}

// The offered paper nearest to a page, in either orientation.
std::shared_ptr<PrintPaper> paperNearest(Size page, const std::vector<std::shared_ptr<PrintPaper>>& offered) {
  std::shared_ptr<PrintPaper> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& paper : offered) {
    Size s = paper->paperSize();
    // The sum of width and height differences, taken also with the paper turned: a 595 × 842 page
    // against 842 × 595 paper scores min(494, 0) = 0, an exact match.
    double distance = std::min(std::abs(s.width - page.width) + std::abs(s.height - page.height),
                               std::abs(s.height - page.width) + std::abs(s.width - page.height));
    // Strictly less, so of equal papers the earliest offered wins; an empty list gives null.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = paper;
    }
  }
  return best;
}
}  // namespace

std::shared_ptr<PrintInteractionController> PrintInteractionController::sharedPrintController() {
  // Created once and never destroyed; held in a shared_ptr so weak_from_this() works for the
  // callbacks.
  static auto* controller = new std::shared_ptr<PrintInteractionController>(new PrintInteractionController);
  return *controller;
}

bool PrintInteractionController::canPrintItem(const PrintingItem& item) {
  auto document = item.document();
  return document && document->pageCount() > 0;
}

bool PrintInteractionController::isPresented() const {
  // Also false once the presenter no longer shows that sheet, though alertId_ still names it.
  return alertId_ != 0 && AlertPresenter::shared().isPresented(alertId_);
}

bool PrintInteractionController::presentAnimated(bool, CompletionHandler completion) {
  return present(std::nullopt, std::move(completion));
}

bool PrintInteractionController::presentFromRect(const Rect& rect, const View* view, bool,
                                                 CompletionHandler completion) {
  return present(view ? view->convertRectToView(rect, nullptr) : rect, std::move(completion));
}

std::shared_ptr<PrintPaper> PrintInteractionController::choosePaper(
    const std::vector<std::shared_ptr<PrintPaper>>& offered, std::optional<Size> pageSize) {
  if (auto delegate = delegate_.lock()) {
    // The delegate's choice wins; a null answer falls back to matching the page.
    if (auto chosen = delegate->printInteractionController_choosePaper(*this, offered)) return chosen;
  }
  if (offered.empty()) return nullptr;
  // Without a page size the printer's first paper is used; null means the printer's own paper.
  return pageSize ? paperNearest(*pageSize, offered) : offered.front();
}

bool PrintInteractionController::present(std::optional<Rect> anchor, CompletionHandler completion) {
  if (isBusy()) {
    QLOG_WARN("the printer options are already shown");
    return false;
  }
  if (printingItems_.empty()) {
    QLOG_WARN("nothing to print");
    return false;
  }
  anchor_ = anchor;
  completion_ = std::move(completion);
  destination_.reset();
  paper_.reset();
  // Browsing the network for printers takes a second or two.
  lookUp(kLookingForPrinters, [] {
    // destinations() runs when this outer lambda is called, on the worker; only the returned
    // lambda touches the controller, on the main thread.
    return [destinations = PrintService::destinations()](PrintInteractionController& self) {
      self.presentDestinations(destinations);
    };
  });
  return true;
}

void PrintInteractionController::lookUp(std::string waiting, std::function<Show()> work) {
  lookingUp_ = true;
  // Every look-up takes a new turn, so the callbacks of an earlier one, compared against lookUps_,
  // return without effect.
  const uint64_t turn = ++lookUps_;
  std::weak_ptr<PrintInteractionController> weakSelf = weak_from_this();
  // What is asked for may take up to a connection's time-out: the user sees
  // that it is under way and may give up on it, and stays on the screen the
  // dialog belongs to meanwhile, as the sheet covers the others.
  alertId_ = presentSheet(
      std::move(waiting), {},
      [weakSelf, turn](int) {
        auto self = weakSelf.lock();
        // Cancel on the waiting sheet ends the dialog, unless the result already arrived or a
        // newer look-up took over.
        if (!self || !self->lookingUp_ || self->lookUps_ != turn) return;
        self->lookingUp_ = false;
        self->optionsClosed(false);
      },
      kWaitingTitle);
  dispatch::global([weakSelf, turn, work = std::move(work)] {
    // work() runs here, on the worker, as the capture is initialised before the main-thread task
    // is queued.
    dispatch::main([weakSelf, turn, show = work()] {
      auto self = weakSelf.lock();
      if (!self || !self->lookingUp_ || self->lookUps_ != turn) return;
      self->lookingUp_ = false;
      // lookingUp_ is cleared and alertId_ zeroed first, so the waiting sheet's handler, should
      // dismissing it call it, returns at its check.
      AlertPresenter::shared().dismiss(std::exchange(self->alertId_, 0), -1);
      show(*self);
    });
  });
}

uint64_t PrintInteractionController::presentSheet(std::string message, std::vector<std::string> buttons,
                                                  std::function<void(int)> closed, std::string title) {
  AlertModel model;
  model.title = std::move(title);
  model.message = std::move(message);
  model.actionSheet = true;
  model.anchor = anchor_;
  for (auto& title : buttons) model.buttons.push_back({std::move(title), AlertActionStyle::Default});
  // Cancel always comes last, after the given buttons, with index buttons.size().
  model.buttons.push_back({kCancelTitle, AlertActionStyle::Cancel});
  model.onDismiss = std::move(closed);
  return AlertPresenter::shared().present(std::move(model));
}

void PrintInteractionController::presentDestinations(std::vector<PrintService::Destination> destinations) {
  std::vector<std::string> names;
  for (const auto& destination : destinations) names.push_back(destination.name);
  std::weak_ptr<PrintInteractionController> weakSelf = weak_from_this();
  alertId_ = presentSheet(destinations.empty() ? kNoPrinterMessage : kChooseMessage, names,
                          [weakSelf, destinations](int index) {
                            auto self = weakSelf.lock();
                            if (!self) return;
                            self->alertId_ = 0;
                            // Any index outside the printer list, Cancel's included, closes the
                            // options.
                            if (index >= 0 && size_t(index) < destinations.size()) {
                              self->lookUpOptions(destinations[size_t(index)]);
                            } else {
                              self->optionsClosed(false);
                            }
                          });
}

void PrintInteractionController::lookUpOptions(PrintService::Destination destination) {
  // Asking the printer takes up to its connection's time-out.
  auto item = printingItems_.empty() ? nullptr : printingItems_.front();
  const std::string waiting = "Asking " + destination.name + " for its papers…";
  lookUp(waiting, [destination = std::move(destination), item] {
    std::string problem;
    auto offered = PrintService::media(destination, &problem);
    // A failed query is logged and the options still show, with an empty list and so, unless the
    // delegate picks one, the printer's own paper.
    if (!problem.empty()) QLOG_WARN("no paper list: {}", problem);
    // Only the first item's first page guides the paper choice.
    auto page = item ? firstPageSize(*item) : std::nullopt;
    return [destination, offered, page](PrintInteractionController& self) {
      self.presentOptions(destination, offered, page);
    };
  });
}

void PrintInteractionController::presentOptions(PrintService::Destination destination,
                                                const std::vector<std::shared_ptr<PrintPaper>>& offered,
                                                std::optional<Size> pageSize) {
  // Only a paper the printer lists is asked for: it refuses any other
  // name. Without a list the printer's own paper is used.
  paper_ = choosePaper(offered, pageSize);
  destination_ = std::move(destination);

  const bool landscape = printInfo_->orientation() == PrintInfoOrientation::Landscape;
  const bool color = printInfo_->outputType() == PrintInfoOutputType::General;
  std::string message = printInfo_->jobName() + "\n" + destination_->name + "\n" +
                        (paper_ ? paper_->name() : kPrinterPaper) + "\n" + (landscape ? "Landscape" : "Portrait") +
                        ", " + (color ? "Colour" : "Black and white");
  if (printingItems_.size() > 1) message += "\n" + std::to_string(printingItems_.size()) + " copies";
  std::weak_ptr<PrintInteractionController> weakSelf = weak_from_this();
  alertId_ = presentSheet(std::move(message), {kPrintTitle}, [weakSelf](int index) {
    // Only the Print button prints; Cancel and any other close count as not printing.
    if (auto self = weakSelf.lock()) self->optionsClosed(index == kPrintIndex);
  });
}

void PrintInteractionController::dismissAnimated(bool) {
  if (isPresented()) {
    // Also the sheet that shows a look-up under way: its closing ends it.
    AlertPresenter::shared().dismiss(alertId_, -1);
  } else if (lookingUp_) {
    // What is being looked for is dropped when it comes.
    lookingUp_ = false;
    // With no sheet on screen but a look-up pending, the dialog closes now.
    optionsClosed(false);
  }
}

bool PrintInteractionController::cancelJob() {
  if (!submission_) return false;
  const bool atPrinter = submission_->atPrinter();
  // Reports whether the job had reached the printer before it was cancelled.
  submission_->cancel();
  return atPrinter;
}

void PrintInteractionController::optionsClosed(bool print) {
  alertId_ = 0;
  auto completion = std::move(completion_);
  // Explicit resets leave both members empty whatever the move left behind, so a second close
  // finds no completion.
  completion_ = nullptr;
  // The documents are let go once the options close; a job can be large.
  auto items = std::move(printingItems_);
  printingItems_.clear();
  // The delegate hears of the closing whether or not a job follows.
  if (auto delegate = delegate_.lock()) delegate->printInteractionControllerWillDismissPrinterOptions(*this);
  if (!print) {
    // A cancel is reported at once with an outcome carrying no error.
    if (completion) completion(*this, {std::nullopt, false, true});
    return;
  }
  // No paper name leaves the printer to use its own paper.
  PrintService::Job job{printInfo_->jobName(), paper_ ? paper_->name() : std::string(),
                        printInfo_->orientation() == PrintInfoOrientation::Landscape,
                        printInfo_->outputType() == PrintInfoOutputType::General};
  std::weak_ptr<PrintInteractionController> weakSelf = weak_from_this();
  auto ended = [weakSelf, completion = std::move(completion)](const PrintService::Outcome& outcome) {
    // A failed job is shown in an alert even when the controller is gone; the completion runs only
    // while it lives.
    if (outcome.error) {
      QLOG_ERROR("printing failed: {}", *outcome.error);
      auto alert = std::make_shared<AlertView>(std::string("Printing failed"), *outcome.error,
                                               std::weak_ptr<AlertViewDelegate>(), "OK");
      alert->show();
    }
    auto self = weakSelf.lock();
    if (self && completion) completion(*self, outcome);
  };
  // An earlier submission, cancelled and still winding down on its worker,
  // is not waited for: it asks the printer nothing more.
  submission_ = PrintService::submit(*destination_, std::move(job), std::move(items), std::move(ended));
}

}  // namespace quorlane::ui
