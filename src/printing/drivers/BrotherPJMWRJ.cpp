/*
 * Serves the printer models listed in kPrinterNames through the label printer kit. Each model's
 * papers and capability flags come from the bundled PrinterList.plist, read anew on every lookup;
 * paperFromName turns a paper name into sizes by the numbers it contains. print() clears the stop
 * and error state and runs pjwmrj_print. That call builds the kit printer object for the first
 * page, stores it under mutex_ and reuses it afterwards. stop() may run on another thread and
 * cancels the print through that stored object.
 */
#include "printing/drivers/BrotherPJMWRJ.h"

#include <plist/plist.h>
#include <strings.h>

#include <array>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/kits/brother/BrotherPrinter.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {
namespace {

// isPJMWRJPrinter compares whole names ignoring case: "Brother QL-710W" matches, "Brother QL-710W
// 2" does not.
constexpr std::array kPrinterNames = {
    "brother rj-4040",  "brother rj-3150",  "brother rj-3050",  "brother ql-710w",
    "brother ql-720nw", "brother td-2120n", "brother td-2130n", "brother pj-673",
};

// The roll length papers with a single number get, in tenths of a millimetre.
constexpr int32_t kRollLength = 2952;
constexpr float kPointsPerMillimetre = 2.834f;

int32_t tenthsOfMillimetre(float points) { return int32_t(points * 254.0f / 72.0f); }

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// The "PrinterList" dictionary; null when the resource is missing or unreadable.
Plist readPrinterList() {
  std::ifstream file(Paths::resource("PrinterList.plist"), std::ios::binary);
  if (!file) return nullptr;
  std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  plist_t root = nullptr;
  // root starts null, so input that yields no tree leaves the list empty and the caller sees null.
  plist_from_memory(data.data(), uint32_t(data.size()), &root);
  Plist list(root);
  // A root that is not a dictionary is freed here and reported as missing.
  if (list && plist_get_node_type(root) != PLIST_DICT) list.reset();
  return list;
}

// The entry of `printerName` in the list, or null.
plist_t entryOf(const Plist& list, const std::string& printerName) {
  plist_t entry = list ? plist_dict_get_item(list.get(), printerName.c_str()) : nullptr;
  return entry && plist_get_node_type(entry) == PLIST_DICT ? entry : nullptr;
}

std::vector<std::string> paperNames(plist_t entry) {
  std::vector<std::string> names;
  // A missing or non-array PaperSize gives an empty list; items that are not strings are skipped.
  plist_t array = entry ? plist_dict_get_item(entry, "PaperSize") : nullptr;
  if (!array || plist_get_node_type(array) != PLIST_ARRAY) return names;
  for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
    plist_t item = plist_array_get_item(array, i);
    if (plist_get_node_type(item) != PLIST_STRING) continue;
    char* text = nullptr;
    plist_get_string_val(item, &text);
    if (text) names.emplace_back(text);
    // The library hands back an allocated copy, which is freed here; free(nullptr) does nothing.
    free(text);
  }
  return names;
}

}  // namespace

BrotherPJMWRJ::BrotherPJMWRJ() = default;
BrotherPJMWRJ::~BrotherPJMWRJ() = default;

bool BrotherPJMWRJ::isPJMWRJPrinter(const std::string& name) {
  for (const char* known : kPrinterNames) {
    if (strcasecmp(known, name.c_str()) == 0) return true;
  }
  return false;
}

std::shared_ptr<HXPaper> BrotherPJMWRJ::paperFromName(const std::string& name) {
  auto paper = std::make_shared<HXPaper>();
  paper->setTitle(name);
  paper->setServerId(name);
  // Each run of digits and dots is one number, but atoi keeps only its whole part, so "29.5"
  // counts as 29.
  static const std::regex number("([\\d\\.]+)", std::regex::icase);
  int count = 0;
  // For "62mm" the code computes 62 * 2.834 = 175.708 points, and 175.708*254/72 gives a width of
  // 619 tenths. The display width subtracts 5 points first and comes to 602. A third number would
  // overwrite the height.
  for (auto it = std::sregex_iterator(name.begin(), name.end(), number); it != std::sregex_iterator(); ++it) {
    const float millimetres = float(std::atoi(it->str().c_str()));
    const int32_t size = tenthsOfMillimetre(millimetres * kPointsPerMillimetre);
    const int32_t display = tenthsOfMillimetre(millimetres * kPointsPerMillimetre - 5.0f);
    if (count++ == 0) {
      paper->setWidth(size);
      paper->setDisplayWidth(display);
    } else {
      paper->setHeight(size);
      paper->setDisplayHeight(display);
    }
  }
  // One number means a roll, whose height is kRollLength; a name with no number leaves width and
  // height as a new HXPaper has them.
  if (count == 1) {
    paper->setHeight(kRollLength);
    paper->setDisplayHeight(kRollLength);
  }
  return paper;
}

bool BrotherPJMWRJ::setDriverDetails(HXPrinter& printer) {
  // Cleared first, so a missing resource or a title with no entry leaves the printer with no
  // papers while still returning true.
  printer.setPapers({});
  auto list = readPrinterList();
  if (!list) {
    QLOG_INFO("Paper Size Array is not existed !");
    return true;
  }
  HXPrinter::Papers papers;
  for (const auto& name : paperNames(entryOf(list, printer.title().value_or("")))) papers.push_back(paperFromName(name));
  printer.setPapers(std::move(papers));
  return true;
}

bool BrotherPJMWRJ::isFuncAvailable(const std::string& function, const std::string& printerName) {
  auto list = readPrinterList();
  if (!list) {
    QLOG_INFO("Path is not existed !");
    return false;
  }
  plist_t entry = entryOf(list, printerName);
  plist_t capabilities = entry ? plist_dict_get_item(entry, "Capabilities") : nullptr;
  plist_t value = capabilities && plist_get_node_type(capabilities) == PLIST_DICT
                      ? plist_dict_get_item(capabilities, function.c_str())
                      : nullptr;
  // A missing level or a non-boolean value counts as not available.
  if (!value || plist_get_node_type(value) != PLIST_BOOLEAN) return false;
  uint8_t flag = 0;
  plist_get_bool_val(value, &flag);
  return flag != 0;
}

std::optional<std::string> BrotherPJMWRJ::kitPaperName(const HXPrinter& printer) {
  const auto title = printer.title().value_or("");
  // This model always gets A4_CutSheet, whatever its profile holds.
  if (title == "Brother PJ-673") return std::string("A4_CutSheet");
  auto profile = printer.profile();
  if (profile && profile->paper() && profile->paper()->title()) return profile->paper()->title();
  // Without a chosen paper the kit gets the model's first one rather than none.
  auto names = paperNames(entryOf(readPrinterList(), title));
  if (!names.empty()) return names.front();
  return std::nullopt;
}

bool BrotherPJMWRJ::print() {
  setStopped(false);
  setError(std::nullopt);
  pjwmrj_print();
  if (stopped()) QLOG_INFO("Printing cancelled");
  return !error();
}

void BrotherPJMWRJ::pjwmrj_print() {
  auto source = pageSource();
  auto job = printer();
  if (!source || !job) {
    setError("No page to print");
    return;
  }
  auto image = source->getUIImage();
  if (!image || image->isNull()) {
    setError("No image");
    return;
  }
  auto kit = kitPrinter();
  // Built only for the first page, from the title, the address part before any colon and the
  // chosen paper; later pages reuse these settings.
  if (!kit) {
    auto paperName = kitPaperName(*job);
    if (!paperName) {
      setError("The printer has no paper to print on");
      return;
    }
    brother::BrotherPrintSettings settings;
    settings.paperName = *paperName;
    auto kitPrinter = std::make_shared<brother::BrotherPrinter>(job->title().value_or(""));
    kitPrinter->setIPAddress(kitAddress(job->address().value_or("")));
    kitPrinter->setPrintSettings(std::move(settings));
    kit = kitPrinter;
    // Only the store is locked, so stop() on another thread sees the object once it exists and can
    // cancel it.
    std::lock_guard lock(mutex_);
    printer_ = std::move(kitPrinter);
  }
  // A stop that came while the object was being built takes effect here, before any exchange with
  // the printer.
  if (stopped()) return;
  if (!kit->isPrinterReady()) {
    if (!stopped()) setError("The printer is not ready: " + kit->lastError());
    return;
  }
  QLOG_INFO("Will start to print image file...");
  QLOG_INFO("Printer is ready !");
  // A cancelled exchange keeps the "Stopped" that stop() set.
  if (auto problem = kit->printImage(*image, 1, kPrintTimeout); problem && !stopped()) setError(*problem);
}

void BrotherPJMWRJ::stop() {
  HXDriverLibrary::stop();
  // Before the first page builds the kit object there is nothing to cancel; pjwmrj_print checks
  // stopped() right after building it.
  if (auto kit = kitPrinter()) kit->cancel();
}

std::shared_ptr<brother::BrotherPrinter> BrotherPJMWRJ::kitPrinter() const {
  std::lock_guard lock(mutex_);
  return printer_;
}

bool BrotherPJMWRJ::configWasSet() const { return kitPrinter() != nullptr; }

}  // namespace quorlane
