/*
 * Keeps the application's list of printers, archives the recent ones (those with a profile) to one
 * file, and tracks which printer is selected. load reads the archive and restores the stored
 * selection. setSelectedPrinter moves profiles between entries of one device, gives the new
 * selection a profile and posts a notification. addPrinter merges a found record into a listed one
 * or appends it. Changes end in commitChanges, which skips the write when both the bytes and the
 * file stamp match the last write. The selection is held in three places kept in step:
 * selectedPrinter_, globals().currentPrinter and the selected id in settings.
 */
#include "printing/model/HXPrinterList.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/foundation/archive/ArchiveFile.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"
#include "printing/drivers/AirPrint.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {

namespace fs = std::filesystem;

constexpr const char* kArchiveName = "printers_v11.archive";

std::optional<std::string> storedSelectedPrinterId() {
  const auto& settings = globals().settings;
  // Without settings no selection is restored, and storing one does nothing.
  return settings ? settings->selectedPrinterId() : std::nullopt;
}

void storeSelectedPrinterId(const std::optional<std::string>& printerId) {
  if (const auto& settings = globals().settings) settings->setSelectedPrinterId(printerId);
}

// The printers in the file at `path`; `read` gets the file's bytes when they
// could be read.
std::optional<HXPrinterList::Printers> readArchive(const fs::path& path, std::optional<Bytes>& read) {
  std::string error;
  const auto bytes = ArchiveFile::read(path, &error);
  // An empty file gives no printers, with no error, no alert and no moving aside.
  if (bytes && bytes->empty()) return std::nullopt;
  std::optional<HXPrinterList::Printers> printers;
  if (bytes) printers = KeyedUnarchiver::unarchivedArrayWithData<HXPrinter>(*bytes, &error);
  // `read` is set only when parsing succeeded, so commitChanges compares against bytes known to
  // describe the list.
  if (printers) read = bytes;
  // A failure that leaves the error empty starts with no printers, without moving the file or
  // alerting.
  if (!printers && !error.empty()) {
    // Kept for the user: the next commit would overwrite it.
    const auto aside = ArchiveFile::moveAside(path);
    QLOG_ERROR("Printers could not be read ({}); moved aside to {}; starting with no printers", error,
               aside ? aside->string() : std::string("nowhere (rename failed)"));
    // The user finds Recent printers empty: say why, and where the file is.
    Utils::alertError(aside ? fmt::format("Your saved printers could not be read. The damaged file was kept as \"{}\".",
                                          aside->string())
                            : std::string("Your saved printers could not be read, and the damaged file could not be "
                                          "kept."));
  }
  return printers;
}

template <class T>
void registerWithoutPrefix(const std::string& className) {
  // The registry and Utils::configureKeyedArchiverFor both receive the full class name with its
  // "HX" prefix.
  ArchiveClassRegistry::shared().registerClass<T>(className);
  Utils::configureKeyedArchiverFor(className, "HX");
}

}  // namespace

// Loading in the constructor means the list and the selection exist once construction returns.
HXPrinterList::HXPrinterList() { load(); }

void HXPrinterList::registerArchiveClasses() {
  // call_once lets load and every commit call this without registering twice.
  static std::once_flag once;
  std::call_once(once, [] {
    registerWithoutPrefix<HXPrinter>("HXPrinter");
    registerWithoutPrefix<HXProfile>("HXProfile");
    registerWithoutPrefix<HXPaper>("HXPaper");
    registerWithoutPrefix<HXBin>("HXBin");
    // Never archived, but named the same way as the records.
    for (const char* className : {"HXPrinterList", "HXGooglePrinter", "HXDriverLibrary"}) {
      Utils::configureKeyedArchiverFor(className, "HX");
    }
  });
}

std::filesystem::path HXPrinterList::path() { return Paths::documents() / kArchiveName; }

void HXPrinterList::load() {
  registerArchiveClasses();
  // A failed read leaves printers_ untouched and committed_ empty, so the next commit writes the
  // file.
  if (auto restored = readArchive(path(), committed_)) printers_ = std::move(*restored);
  // The stamp of the file as read lets commitChanges tell whether the file has changed since.
  if (committed_) committedStamp_ = ArchiveFile::stamp(path());
  const auto selectedId = storedSelectedPrinterId();
  if (!selectedId) return;
  // In list order, so the last record with that identity stays selected; a
  // copy, because observers of the selection may change the list.
  const auto candidates = printers_;
  for (const auto& printer : candidates) {
    if (printer->publicId() == selectedId) setSelectedPrinter(printer);
  }
}

HXPrinterList::Printers HXPrinterList::recent() const {
  Printers result;
  std::copy_if(printers_.begin(), printers_.end(), std::back_inserter(result),
               [](const auto& printer) { return printer->profile() != nullptr; });
  return result;
}

void HXPrinterList::setSelectedPrinter(const std::shared_ptr<HXPrinter>& printer) {
  auto& current = globals().currentPrinter;
  // Compared with globals().currentPrinter rather than selectedPrinter_. Selecting the current
  // printer again does nothing: no commit and no notification.
  if (printer == current) return;
  // Runs before the selection changes, so a profile moved from another entry of the same device is
  // already in place and giveProfile below is skipped.
  if (printer) transferProfileToSameHost(printer);
  selectedPrinter_ = printer;
  storeSelectedPrinterId(printer ? printer->publicId() : std::nullopt);
  current = printer;
  // A printer that still lacks a profile gets a fresh one, which also makes it recent and so
  // archived.
  if (printer && !printer->profile()) giveProfile(*printer);
  // Commits before posting, so observers run after the write.
  commitChanges();
  NotificationCenter::defaultCenter().post("SELECTEDPRINTER_CHANGED", this);
}

bool HXPrinterList::stillSelected(const std::shared_ptr<HXPrinter>& chosen) const {
  // Pointer identity is tested first, so nullptr matches nullptr; otherwise type and publicId
  // decide through isEqual.
  return chosen == selectedPrinter_ || (chosen && selectedPrinter_ && chosen->isEqual(*selectedPrinter_));
}

void HXPrinterList::giveProfile(HXPrinter& printer) {
  auto profile = std::make_shared<HXProfile>();
  // Bluetooth printers get the first paper, no margin and quality "def". Other printers get their
  // driver and a profile reset from the printer.
  if (printer.type() == HXPrinter::kTypeBluetooth) {
    if (!printer.papers().empty()) profile->setPaper(printer.papers().front());
    profile->setMargin(0);
    profile->setQuality("def");
  } else {
    profile->setDriver(printer.driver());
    profile->resetFromPrinter(printer);
  }
  printer.setProfile(std::move(profile));
}

void HXPrinterList::transferProfileToSameHost(const std::shared_ptr<HXPrinter>& printer) {
  bool changed = false;
  for (const auto& member : printers_) {
    // Skips the printer itself, members without a profile and members of another device.
    if (member == printer || !member->profile() || !member->groupsWith(*printer)) continue;
    // The profile's choices fit only a printer driven the same way.
    const auto driver = member->driver();
    // The profile moves only when both records have the same non-empty driver. Otherwise the
    // member's profile is dropped all the same, so that entry leaves the recent list.
    if (driver && driver == printer->driver()) printer->setProfile(member->profile());
    member->setProfile(nullptr);
    changed = true;
  }
  if (changed) commitChanges();
}

void HXPrinterList::reportSelectedPrinter() {
  const auto printer = globals().currentPrinter;
  if (!printer) return;
  // Only Wi-Fi and desktop-client printers refresh their driver details here; every selected
  // printer is still logged.
  if (printer->type() == HXPrinter::kTypeWiFi || printer->type() == HXPrinter::kTypeDesktopClient) {
    const auto protocol = printer->protocol();
    if (protocol == "AIRPRINT") {
      AirPrint::sharedAirPrint()->setPaperDetails();
    } else if (protocol == "StarPrint" && starPrintFactory_) {
      // Details are skipped when starPrintFactory_ is unset or returns null.
      if (auto starPrint = starPrintFactory_()) starPrint->setDriverDetails(*printer);
    }
  }
  VNTAnalytics::log("printers", AnalyticsParameters{
                                    {"transport", printer->analyticsTransport()},
                                    {"type", printer->analyticsType()},
                                    {"discovery", printer->analyticsDiscovery()},
                                    {"driver_library", printer->analyticsDriverLibrary()},
                                });
}

std::shared_ptr<HXPrinter> HXPrinterList::addPrinter(const std::shared_ptr<HXPrinter>& printer) {
  // Searches from the end, so the last equal record wins, matching load's choice of the last
  // record with the stored identity.
  auto found = std::find_if(printers_.rbegin(), printers_.rend(),
                            [&](const auto& member) { return member->isEqual(*printer); });
  std::shared_ptr<HXPrinter> member = found != printers_.rend() ? *found : nullptr;
  if (!member) {
    // Searches from the front; the first listed record that this one re-finds is the one merged.
    auto again = std::find_if(printers_.begin(), printers_.end(),
                              [&](const auto& listed) { return listed->isFoundAgainAs(*printer); });
    if (again != printers_.end()) member = *again;
  }
  if (!member) {
    // commitChanges archives only recent printers, so a new record without a profile leaves the
    // file as it is.
    printers_.push_back(printer);
    commitChanges();
    return printer;
  }
  // The listed record stays the one screens, jobs and the selection hold:
  // finding a printer again is no new choice.
  member->refreshFrom(*printer);
  // refreshFrom may change publicId, so the stored selection follows it.
  if (member == selectedPrinter_) storeSelectedPrinterId(member->publicId());
  commitChanges();
  return member;
}

void HXPrinterList::deselect(const HXPrinter& printer) {
  // Compared with isEqual, so another object for the same printer still clears the selection.
  if (selectedPrinter_ && selectedPrinter_->isEqual(printer)) setSelectedPrinter(nullptr);
}

void HXPrinterList::removeRecent(const std::shared_ptr<HXPrinter>& printer) {
  // Dropping the profile takes the record off recent() but keeps it in the list.
  printer->setProfile(nullptr);
  deselect(*printer);
  commitChanges();
}

void HXPrinterList::removePrinter(const std::shared_ptr<HXPrinter>& printer) {
  printer->setProfile(nullptr);
  deselect(*printer);
  // Removes every equal record, not only the object passed in.
  std::erase_if(printers_, [&](const auto& member) { return member->isEqual(*printer); });
  commitChanges();
}

void HXPrinterList::removeAllInetPrinters() {
  // Counting down keeps the unvisited indices valid across erase, and setSelectedPrinter may
  // commit partway through the loop.
  for (auto index = printers_.size(); index-- > 0;) {
    // The local shared_ptr keeps the record alive through the erase.
    const auto member = printers_[index];
    if (member->type() != HXPrinter::kTypeInet) continue;
    if (member == selectedPrinter_) setSelectedPrinter(nullptr);
    printers_.erase(printers_.begin() + std::ptrdiff_t(index));
  }
  commitChanges();
}

void HXPrinterList::restoreDriverDetails() {
  for (const auto& printer : printers_) {
    // Only recent Wi-Fi printers with no papers are handled, as after a restart, since papers are
    // not archived.
    if (!printer->profile() || printer->type() != HXPrinter::kTypeWiFi || !printer->papers().empty()) continue;
    // The print service's and the Star printers' details come from their own kits.
    if (printer->protocol() == "AIRPRINT" || printer->protocol() == "StarPrint") continue;
    const auto driver = printer->selectedDriver();
    if (!driver) continue;
    // When getLibrary gives no library, the printer is left as it is.
    if (auto library = HXDriverLibrary::getLibrary(HXPrinter::driverLibrary(driver))) library->setDriverDetails(*printer);
  }
}

void HXPrinterList::setSelectedPrinterDriver(const std::optional<std::string>& driver) {
  const auto printer = globals().currentPrinter;
  if (!printer || printer->type() != HXPrinter::kTypeWiFi) {
    QLOG_INFO("Attempting to change driver on non-wifi printer");
    return;
  }
  auto profile = printer->profile();
  if (!profile) {
    // Selection always gives a profile; nothing to change without one.
    QLOG_WARN("Selected printer has no profile");
    return;
  }
  // A none argument resets the profile to the printer's own driver.
  const auto chosen = driver ? driver : printer->driver();
  profile->setDriver(chosen);
  std::shared_ptr<HXDriverLibrary> library;
  // StarPrint printers take their details from the factory and never from the driver string.
  if (printer->protocol() == "StarPrint") {
    if (starPrintFactory_) library = starPrintFactory_();
  } else {
    library = HXDriverLibrary::getLibrary(HXPrinter::driverLibrary(chosen));
  }
  if (library) {
    library->setDriverDetails(*printer);
  } else {
    QLOG_WARN("No driver library for {}; printer capabilities left as they were", chosen.value_or("(none)"));
  }
  // Runs after the details are loaded, so the profile is reset against the new papers and trays.
  profile->resetFromPrinter(*printer);
  commitChanges();
}

void HXPrinterList::commitChanges() {
  registerArchiveClasses();
  std::string error;
  // Only recent printers are archived, in list order.
  auto bytes = KeyedArchiver::archivedDataWithRootArray(recent(), &error);
  // Every write waits for the disk: the same list written again (the stored
  // selection restored at launch) is left as it is, while the file is still
  // the one that holds it.
  if (bytes && bytes == committed_ && committedStamp_ && ArchiveFile::stamp(path()) == committedStamp_) return;
  // An archiving failure reports its error text along the same path as a write failure.
  auto failure = bytes ? ArchiveFile::writeAtomically(path(), *bytes) : std::optional<std::string>(error);
  // On failure both values are cleared, so the next commit writes even identical bytes.
  committed_ = failure ? std::nullopt : bytes;
  committedStamp_ = failure ? std::nullopt : ArchiveFile::stamp(path());
  if (failure) {
    QLOG_ERROR("Could not write {}: {}", path().filename().string(), *failure);
    Utils::alertError("Failed to save configuration");
  }
}

}  // namespace quorlane
