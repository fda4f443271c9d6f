#include "printing/model/HXPrinterList.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "printing/analytics/VNTAnalytics.h"
#include "printing/app/Globals.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {

constexpr const char* kArchiveName = "printers_v11.archive";

// SETTINGS-SEAM
std::optional<std::string> storedSelectedPrinterId() { return std::nullopt; }
void storeSelectedPrinterId(const std::optional<std::string>&) {}

// ARCHIVE-SEAM
std::optional<HXPrinterList::Printers> readArchive(const std::filesystem::path&) { return std::nullopt; }
std::optional<std::string> writeArchive(const std::filesystem::path&, const HXPrinterList::Printers&) {
  return std::nullopt;
}

}  // namespace

HXPrinterList::HXPrinterList() { load(); }

std::filesystem::path HXPrinterList::path() { return Paths::documents() / kArchiveName; }

void HXPrinterList::load() {
  if (auto restored = readArchive(path())) printers_ = std::move(*restored);
  const auto selectedId = storedSelectedPrinterId();
  if (!selectedId) return;
  // Copied: selecting may commit, which reads the list.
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
  if (printer == current) return;
  if (printer) transferProfileToSameHost(printer);
  selectedPrinter_ = printer;
  storeSelectedPrinterId(printer ? printer->publicId() : std::nullopt);
  current = printer;
  if (printer && !printer->profile()) giveProfile(*printer);
  commitChanges();
  NotificationCenter::defaultCenter().post("SELECTEDPRINTER_CHANGED", this);
}

void HXPrinterList::giveProfile(HXPrinter& printer) {
  auto profile = std::make_shared<HXProfile>();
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
    if (member == printer || !member->profile() || !member->groupsWith(*printer)) continue;
    // The profile's choices fit only a printer driven the same way.
    const auto driver = member->driver();
    if (driver && driver == printer->driver()) printer->setProfile(member->profile());
    member->setProfile(nullptr);
    changed = true;
  }
  if (changed) commitChanges();
}

void HXPrinterList::reportSelectedPrinter() {
  const auto printer = globals().currentPrinter;
  if (!printer) return;
  if (printer->type() == HXPrinter::kTypeWiFi || printer->type() == HXPrinter::kTypeDesktopClient) {
    const auto protocol = printer->protocol();
    if (protocol == "AIRPRINT" && airPrintPaperRefresh_) {
      airPrintPaperRefresh_();
    } else if (protocol == "StarPrint" && starPrintFactory_) {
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

void HXPrinterList::addPrinter(const std::shared_ptr<HXPrinter>& printer) {
  auto found = std::find_if(printers_.rbegin(), printers_.rend(),
                            [&](const auto& member) { return member->isEqual(*printer); });
  if (found != printers_.rend()) {
    const auto replaced = *found;
    printer->setProfile(replaced->profile());
    *found = printer;
    if (replaced == selectedPrinter_) setSelectedPrinter(printer);
  } else {
    printers_.push_back(printer);
  }
  commitChanges();
}

void HXPrinterList::deselect(const HXPrinter& printer) {
  if (selectedPrinter_ && selectedPrinter_->isEqual(printer)) setSelectedPrinter(nullptr);
}

void HXPrinterList::removeRecent(const std::shared_ptr<HXPrinter>& printer) {
  printer->setProfile(nullptr);
  deselect(*printer);
  commitChanges();
}

void HXPrinterList::removePrinter(const std::shared_ptr<HXPrinter>& printer) {
  printer->setProfile(nullptr);
  deselect(*printer);
  std::erase_if(printers_, [&](const auto& member) { return member->isEqual(*printer); });
  commitChanges();
}

void HXPrinterList::removeAllInetPrinters() {
  for (auto index = printers_.size(); index-- > 0;) {
    const auto member = printers_[index];
    if (member->type() != HXPrinter::kTypeInet) continue;
    if (member == selectedPrinter_) setSelectedPrinter(nullptr);
    printers_.erase(printers_.begin() + std::ptrdiff_t(index));
  }
  commitChanges();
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
  const auto chosen = driver ? driver : printer->driver();
  profile->setDriver(chosen);
  std::shared_ptr<HXDriverLibrary> library;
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
  profile->resetFromPrinter(*printer);
  commitChanges();
}

void HXPrinterList::commitChanges() {
  if (auto failure = writeArchive(path(), recent())) {
    QLOG_ERROR("Alert error: {}", "Failed to save configuration");
  }
}

}  // namespace quorlane
