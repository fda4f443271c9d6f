/*
 * Presents the system print dialog as one printer. configureAirPrint builds a printer record with
 * a fixed paper table, adds it to the global printer list and keeps whichever record the list
 * returns. printFile gives the shared dialog controller the document, with orientation, output
 * type and copies taken from the current printer's profile. As the controller's delegate, this
 * object picks that profile's paper and learns when the options close. isPrinting_ is set when a
 * dialog opens and cleared when it could not be shown or when its options close.
 */
#include "printing/drivers/AirPrint.h"

#include <algorithm>
#include <mutex>

#include "core/Globals.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/View.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {
// One row of the paper table: serverId is what printInteractionController_choosePaper compares
// with the dialog's paper names, and the size is in points.
struct PaperRow {
  const char* serverId;
  const char* title;
  int32_t widthPoints;
  int32_t heightPoints;
};

// The dialog's paper sizes in points.
constexpr PaperRow kPapers[] = {
    {"na_index-4x6_4x6in", "Photo, 4x6 inch", 288, 432},
    {"na_number-10_4.125x9.5in", "Commercial Envelope 10", 297, 684},
    {"iso_dl_110x220mm", "DL Envelope", 312, 624},
    {"jis_b5_182x257mm", "B5 (Japanese)", 515, 728},
    {"na_legal_8.5x14in", "Legal", 612, 1008},
    {"na_letter_8.5x11in", "Letter", 612, 792},
    {"iso_a4_210x297mm", "A4", 595, 842},
};

// Points to whole tenths of a millimetre, truncated.
int32_t tenthsOfMillimetre(int32_t points) { return points * 254 / 72; }
}  // namespace

// Made once under the mutex and held through a heap pointer that is never freed, so every caller
// gets the same object and it outlives static destruction.
std::shared_ptr<AirPrint> AirPrint::sharedAirPrint() {
  static std::mutex mutex;
  static std::shared_ptr<AirPrint>* shared = nullptr;
  std::lock_guard lock(mutex);
  if (!shared) shared = new std::shared_ptr<AirPrint>(std::make_shared<AirPrint>());
  return *shared;
}

// Each call builds new paper objects, so records never share them. Letter is 612 by 792 points,
// and 612*254/72 = 2159 and 792*254/72 = 2794 tenths of a millimetre; the display size copies the
// real one.
HXPrinter::Papers AirPrint::papers() {
  HXPrinter::Papers papers;
  for (const auto& row : kPapers) {
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(row.serverId);
    paper->setTitle(row.title);
    paper->setWidth(tenthsOfMillimetre(row.widthPoints));
    paper->setHeight(tenthsOfMillimetre(row.heightPoints));
    paper->setDisplayWidth(paper->width());
    paper->setDisplayHeight(paper->height());
    papers.push_back(std::move(paper));
  }
  return papers;
}

// airPrintPrinter_ is set before setPaperDetails because that call returns at once without a
// record, so papers and the locale default are in place before the list sees the record.
void AirPrint::configureAirPrint() {
  auto printer = std::make_shared<HXPrinter>();
  printer->setTitle(kTitle);
  printer->setPublicId(kPublicId);
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setProtocol(kProtocol);
  printer->setAddress("-");
  printer->setDescription(localized("airprint.description"));
  printer->setOnline(true);
  printer->setDpi(300);
  printer->setHasLandscape(true);
  printer->setHasColor(true);
  auto profile = std::make_shared<HXProfile>();
  profile->setMargin(0);
  printer->setProfile(profile);
  airPrintPrinter_ = printer;
  setPaperDetails();
  if (auto list = globals().printerList) {
    // A stored record of it stays the listed one, with the user's choices.
    airPrintPrinter_ = list->addPrinter(printer);
  } else {
    QLOG_WARN("no printer list for the AirPrint printer");
  }
}

void AirPrint::setPaperDetails() {
  if (!airPrintPrinter_) return;
  airPrintPrinter_->setPapers(papers());
  // Only the exact identifier en_US picks Letter; en_GB, en_CA and every other locale pick A4.
  const std::string defaultTitle = currentLocaleIdentifier(LocaleCategory::Paper) == "en_US" ? "Letter" : "A4";
  const auto& list = airPrintPrinter_->papers();
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& paper) { return paper->title() == defaultTitle; });
  // When no paper carries that title, or the record has no profile, the profile keeps the paper it
  // had.
  if (auto profile = airPrintPrinter_->profile(); profile && found != list.end()) profile->setPaper(*found);
}

bool AirPrint::printFile(const std::shared_ptr<const ui::PrintingItem>& document, ui::Rect buttonRect,
                         const std::shared_ptr<ui::View>& view,
                         ui::PrintInteractionController::CompletionHandler finished) {
  // Both checks come before any state changes, so a refusal leaves isPrinting_ and the controller
  // as they were.
  if (!document || !ui::PrintInteractionController::canPrintItem(*document)) {
    QLOG_WARN("the print dialog cannot print this document");
    return false;
  }
  auto controller = ui::PrintInteractionController::sharedPrintController();
  if (controller->isBusy()) {
    QLOG_WARN("the print dialog already shows a document");
    return false;
  }
  isPrinting_ = true;
  // Settings come from the currently selected printer, not from the AirPrint record; without one
  // the job is portrait, general output, one copy.
  auto printer = globals().currentPrinter;
  auto profile = printer ? printer->profile() : nullptr;

  auto info = std::make_shared<ui::PrintInfo>();
  info->setJobName(kJobName);
  info->setOrientation(profile && profile->landscape() ? ui::PrintInfoOrientation::Landscape
                                                       : ui::PrintInfoOrientation::Portrait);
  const int64_t color = profile ? profile->color() : 0;
  // Colour values 0 and 2 give general output and any other value gives grayscale; a missing
  // profile counts as 0.
  info->setOutputType(color == 0 || color == 2 ? ui::PrintInfoOutputType::General
                                               : ui::PrintInfoOutputType::Grayscale);

  controller->setPrintInfo(info);
  // weak_from_this is only filled when a shared_ptr owns this object, as sharedAirPrint arranges;
  // the delegate link does not keep it alive.
  controller->setDelegate(weak_from_this());
  // Copies are separate items, so the dialog's own count is hidden. A count
  // below one still prints the document once rather than nothing.
  controller->setShowsNumberOfCopies(false);
  const int32_t copies = std::max(1, profile ? profile->copies() : 1);
  // Three copies give three items, each the same document pointer.
  controller->setPrintingItems(ui::PrintingItems(static_cast<size_t>(copies), document));

  // Anchored at buttonRect only on the Pad idiom with a view; any other idiom, or a null view,
  // gets the unanchored dialog.
  bool shown = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad && view
                   ? controller->presentFromRect(buttonRect, view.get(), true, std::move(finished))
                   : controller->presentAnimated(true, std::move(finished));
  // A dialog that never appeared never reaches the options callback, so the flag is cleared here.
  if (!shown) isPrinting_ = false;
  return shown;
}

bool AirPrint::cancelJob() { return ui::PrintInteractionController::sharedPrintController()->cancelJob(); }

std::shared_ptr<ui::PrintPaper> AirPrint::printInteractionController_choosePaper(
    ui::PrintInteractionController&, const std::vector<std::shared_ptr<ui::PrintPaper>>& papers) {
  auto printer = globals().currentPrinter;
  auto profile = printer ? printer->profile() : nullptr;
  // The profile paper's server id is matched against the names the dialog offers; no profile,
  // paper, id or match returns null.
  auto wanted = profile && profile->paper() ? profile->paper()->serverId() : std::nullopt;
  if (!wanted) return nullptr;
  for (const auto& paper : papers) {
    if (paper->name() == *wanted) return paper;
  }
  return nullptr;
}

void AirPrint::printInteractionControllerWillDismissPrinterOptions(ui::PrintInteractionController&) {
  // Cleared before the manager hears of it, so isPrinting() already reads false while the manager
  // handles the close.
  isPrinting_ = false;
  if (auto manager = globals().printManager) manager->airPrint_OptionsClosed();
}

}  // namespace quorlane
