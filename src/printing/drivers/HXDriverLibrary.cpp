/*
 * Keeps a process-wide table of weak references to the four driver adapters, indexed by library
 * code, and maps model text reported by discovery onto a driver string. driverForModel normalises
 * the text (parentheses, the "Hewlett-Packard" prefix), catches a few families that print with
 * fixed drivers, and otherwise goes through findDriverByMaker. That asks the maker's registered
 * adapter and then Gutenprint through knownDriver, falling back to the generic PCL 5e string. An
 * adapter's per-job state (error text, printer snapshot, page source, connection) sits behind one
 * mutex, while the stop flag is atomic so a page thread can poll it without locking.
 */
#include "printing/drivers/HXDriverLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <string_view>

#include "core/util/StringUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

// Size of the registry array; valid codes are 0 to 3, and both registerLibrary and
// registeredLibrary reject anything outside that range.
constexpr int32_t kLibraryCount = 4;

// A function-local static, so the table and its mutex exist on first use from any thread; the
// mutex guards the array because registration and lookups may come from different threads.
struct Registry {
  std::mutex mutex;
  std::array<std::weak_ptr<HXDriverLibrary>, kLibraryCount> libraries;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Answers null for an out-of-range code, such as the -1 knownDriver uses for an unknown maker, and
// for an adapter never registered or already destroyed, since lock() on an expired weak_ptr yields
// null. Unlike getLibrary, it logs nothing.
std::shared_ptr<HXDriverLibrary> registeredLibrary(int32_t code) {
  if (code < 0 || code >= kLibraryCount) return nullptr;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.libraries[size_t(code)].lock();
}

// The maker's adapter's or Gutenprint's driver for exactly this model.
std::optional<std::string> knownDriver(const std::string& model) {
  // The maker is the first word: "HP LaserJet 1020" gives "hp"; text with no space is taken whole.
  const auto maker = lowercase(model.substr(0, model.find(' ')));
  int32_t makerLibrary = -1;
  if (maker == "hp" || maker == "hewlett-packard") {
    makerLibrary = HXPrinter::kLibraryHplip;
  } else if (maker == "epson") {
    makerLibrary = HXPrinter::kLibraryEpson;
  } else if (maker == "canon") {
    makerLibrary = HXPrinter::kLibraryCanon;
  }
  // With no matching maker the code stays -1, this lookup yields null, and only Gutenprint is
  // asked.
  if (auto library = registeredLibrary(makerLibrary)) {
    if (auto driver = library->findDriver(model)) return driver;
  }
  if (auto library = registeredLibrary(HXPrinter::kLibraryGutenprint)) {
    if (auto driver = library->findDriver(model)) return driver;
  }
  return std::nullopt;
}

// Kyocera models that take the generic drivers; tried as substrings, the
// monochrome list first ("FS-C2626MFP" stands in both).
constexpr std::array<std::string_view, 14> kKyoceraMonochrome = {
    "TASKalfa 255", "TASKalfa 420i", "TASKalfa 3500i", "TASKalfa 5500i", "FS-1028MFP", "FS-1100",  "FS-1118MFP",
    "FS-1300D",     "FS-2000D",      "FS-6025MFP",     "FS-C2626MFP",    "CS 6500i",   "KM-2810", "KM-5050",
};
constexpr std::array<std::string_view, 18> kKyoceraColor = {
    "TASKalfa 250ci", "TASKalfa 300ci", "TASKalfa 3050ci", "TASKalfa 7550ci", "FS-1030MFP",  "FS-1035MFP",
    "FS-1130MFP",     "FS-1135MFP",     "FS-1370DN",       "FS-3140MFP",      "FS-3640MFP",  "FS-C2026MFP",
    "FS-C2126MFP",    "FS-C2626MFP",    "FS-C5150DN",      "FS-C5250DN",      "FS-C5400DN",  "FS-C8025MFP",
};


// A substring test against the lowercased model; each table entry is lowercased per call, so the
// tables keep their printed spelling.
template <size_t N>
bool containsAnyModel(const std::string& lowerModel, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view name) { return containsString(lowerModel, lowercase(name)); });
}

// Strips only spaces and tabs; an all-blank string gives an empty one.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

void HXDriverLibrary::registerLibrary(int32_t code, std::weak_ptr<HXDriverLibrary> library) {
  if (code < 0 || code >= kLibraryCount) {
    QLOG_WARN("Incorrect driver library code {}", code);
    return;
  }
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.libraries[size_t(code)] = std::move(library);
}

std::shared_ptr<HXDriverLibrary> HXDriverLibrary::getLibrary(int32_t code) {
  auto library = registeredLibrary(code);
  if (!library) QLOG_INFO("Incorrect driver library code");
  return library;
}

std::string HXDriverLibrary::driverForModel(const std::optional<std::string>& model) {
  // A missing or empty model, or one mentioning cups in any case, gets the generic driver before
  // any other rule; this also guarantees that m is non-empty for m.front() below.
  if (!model || model->empty() || containsString(lowercase(*model), "cups")) {
    return std::string(HplipDriverStrings::kPcl5e);
  }
  std::string m = *model;
  // Some printers report their model in parentheses.
  if (m.front() == '(') {
    // Only the leading parenthesis is required: "(HP OfficeJet)" becomes "HP OfficeJet", and an
    // unmatched "(" is simply dropped.
    m.erase(0, 1);
    if (!m.empty() && m.back() == ')') m.pop_back();
  }
  static constexpr std::string_view kHewlettPackard = "Hewlett-Packard";
  // A case-sensitive prefix test. "Hewlett-Packard LaserJet 4000" becomes "HP LaserJet 4000", and
  // "Hewlett-Packard HP LaserJet" keeps a single "HP", so knownDriver then sees the maker word
  // "hp".
  if (m.starts_with(kHewlettPackard)) {
    auto rest = trimmed(std::string_view(m).substr(kHewlettPackard.size()));
    m = rest.starts_with("HP ") ? rest : "HP " + rest;
  }
  const auto lower = lowercase(m);
  // These two models print with the IVEC driver of a larger sibling.
  if (containsString(lower, "canon") && (containsString(lower, "ip90") || containsString(lower, "ip100"))) {
    return findDriverByMaker("Canon PIXMA iP5000");
  }
  if (lower.starts_with("kyocera")) {
    // Order matters for a model in both lists: FS-C2626MFP matches the monochrome list first and
    // gets PCL 5e.
    if (containsAnyModel(lower, kKyoceraMonochrome)) return std::string(HplipDriverStrings::kPcl5e);
    if (containsAnyModel(lower, kKyoceraColor)) return std::string(HplipDriverStrings::kPcl5c);
  }
  // Brother HL lasers speak PCL; a "C" in the suffix marks the colour models.
  static const std::regex brotherLaser(R"(Brother HL-\d+([A-Z]*))", std::regex::icase);
  std::smatch match;
  // The search may match anywhere in the text, and the group takes the letters right after the
  // digits: "Brother HL-2270DW" yields "DW" and PCL 5e, while "Brother HL-3140CW" yields "CW" and
  // PCL 5c. A letter right after the hyphen, as in "HL-L2350", does not match, so that model goes
  // on to findDriverByMaker.
  if (std::regex_search(m, match, brotherLaser)) {
    return std::string(containsString(match.str(1), "C") ? HplipDriverStrings::kPcl5c : HplipDriverStrings::kPcl5e);
  }
  return findDriverByMaker(m);
}

std::string HXDriverLibrary::findDriverByMaker(const std::string& model) {
  if (auto driver = knownDriver(model)) return *driver;
  // "EPSON ET-2750 Series" announces the model ET-2750: the suffix names the
  // family of its variants, not another model.
  static constexpr std::string_view kSeries = " series";
  const auto base = trimmed(model);
  // The size test leaves at least one character before the suffix, so a text that is only "
  // series" is never cut down to nothing.
  if (base.size() > kSeries.size() && caseInsensitiveEquals(base.substr(base.size() - kSeries.size()), kSeries)) {
    if (auto driver = knownDriver(std::string(trimmed(base.substr(0, base.size() - kSeries.size()))))) {
      return *driver;
    }
  }
  return std::string(HplipDriverStrings::kPcl5e);
}

bool HXDriverLibrary::isGeneric(const std::optional<std::string>& driver) {
  return driver && *driver == HplipDriverStrings::kPcl5e;
}

// The base knows no drivers; answering none lets knownDriver fall through to the next library.
std::optional<std::string> HXDriverLibrary::findDriver(const std::string&) { return std::nullopt; }

bool HXDriverLibrary::setDriverDetails(HXPrinter&) { return false; }

void HXDriverLibrary::populateDrivers(std::vector<std::string>&) {}

bool HXDriverLibrary::print() { return false; }

void HXDriverLibrary::stop() {
  // The text first: a page thread that sees the flag also sees why.
  setError("Stopped");
  setStopped(true);
}

std::optional<std::string> HXDriverLibrary::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void HXDriverLibrary::setError(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  error_ = std::move(value);
}

std::shared_ptr<const HXPrinter> HXDriverLibrary::printer() const {
  std::lock_guard lock(mutex_);
  return printer_;
}

void HXDriverLibrary::setPrinter(std::shared_ptr<const HXPrinter> value) {
  std::lock_guard lock(mutex_);
  printer_ = std::move(value);
}

std::shared_ptr<DriverPageSource> HXDriverLibrary::pageSource() const {
  std::lock_guard lock(mutex_);
  // Null once the page source has gone, since only a weak reference is held.
  return pageSource_.lock();
}

void HXDriverLibrary::setPageSource(std::weak_ptr<DriverPageSource> value) {
  std::lock_guard lock(mutex_);
  pageSource_ = std::move(value);
}

std::shared_ptr<DriverConnection> HXDriverLibrary::connection() const {
  std::lock_guard lock(mutex_);
  return connection_;
}

void HXDriverLibrary::setConnection(std::shared_ptr<DriverConnection> value) {
  std::lock_guard lock(mutex_);
  connection_ = std::move(value);
}

}  // namespace quorlane
