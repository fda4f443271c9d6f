#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/foundation/archive/ArchiveFile.h"

namespace quorlane {

class HXDriverLibrary;
class HXPrinter;

// Every printer the application knows during a run, and the keeper of the
// selected one. Printers with a profile (the recent printers) are kept
// across runs in "printers_v11.archive"; the selected printer's identity is
// the setting "selectedPrinterId". Selecting also publishes the printer as
// the process-wide current printer, which only this list writes.
// Main thread only.
class HXPrinterList {
 public:
  using Printers = std::vector<std::shared_ptr<HXPrinter>>;

  // Reads the archive and selects the stored printer again.
  HXPrinterList();
  HXPrinterList(const HXPrinterList&) = delete;
  HXPrinterList& operator=(const HXPrinterList&) = delete;

  static std::filesystem::path path();
  // Names the archived records "Printer", "Profile", "Paper" and "Bin";
  // done before the archive is first read or written.
  static void registerArchiveClasses();

  // In the order added; change it only through the operations below.
  Printers& printers() { return printers_; }
  void setPrinters(Printers printers) { printers_ = std::move(printers); }
  // The members that have a profile, in list order.
  Printers recent() const;

  std::shared_ptr<HXPrinter> selectedPrinter() const { return selectedPrinter_; }
  // Selects a member (or nothing), gives it a profile when it has none and
  // posts "SELECTEDPRINTER_CHANGED"; selecting the current printer again
  // does nothing.
  void setSelectedPrinter(const std::shared_ptr<HXPrinter>& printer);
  // Whether `chosen` (none: no printer), the selection when a request went
  // out, is still the selection, also when discovery has replaced its record
  // since. A late answer selects only then: a printer the user chose in the
  // meantime stays chosen.
  bool stillSelected(const std::shared_ptr<HXPrinter>& chosen) const;
  // Refreshes what some printers learn only when selected and logs the
  // selection; the screens send it after the user selected a printer.
  void reportSelectedPrinter();

  // Adds the printer; when it is a listed printer found again (equal, or
  // HXPrinter::isFoundAgainAs), that member takes what was learnt in place
  // and keeps its profile and selection, posting nothing. Returns the
  // listed record, which is what a caller selects.
  std::shared_ptr<HXPrinter> addPrinter(const std::shared_ptr<HXPrinter>& printer);
  // Forgets the printer's profile; it stays listed but is not archived.
  void removeRecent(const std::shared_ptr<HXPrinter>& printer);
  void removePrinter(const std::shared_ptr<HXPrinter>& printer);
  // Removes every printer of the online service (at logout).
  void removeAllInetPrinters();
  // Papers, trays and qualities are not stored: after a restart the
  // remembered printers get them from their drivers again, once the driver
  // libraries are registered. The profiles keep the user's choices.
  void restoreDriverDetails();
  // Gives the current Wi-Fi printer another driver (none: its own) and
  // refits its capabilities and profile.
  void setSelectedPrinterDriver(const std::optional<std::string>& driver);

  // Writes the recent printers to the archive; a failure is shown to the user.
  void commitChanges();
  // Hands a profile of another entry of the same physical printer to it.
  void transferProfileToSameHost(const std::shared_ptr<HXPrinter>& printer);

  // The paper table of Star printers, outside the driver registry; set by
  // start-up.
  void setStarPrintFactory(std::function<std::shared_ptr<HXDriverLibrary>()> factory) {
    starPrintFactory_ = std::move(factory);
  }

 private:
  void load();
  void giveProfile(HXPrinter& printer);
  void deselect(const HXPrinter& printer);

  Printers printers_;
  std::shared_ptr<HXPrinter> selectedPrinter_;
  std::function<std::shared_ptr<HXDriverLibrary>()> starPrintFactory_;
  // What the file holds, as last read or written, and which version of the
  // file that was; none when not known.
  std::optional<Bytes> committed_;
  std::optional<ArchiveFile::Stamp> committedStamp_;
};

}  // namespace quorlane
