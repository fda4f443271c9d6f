#pragma once
// The driver adapter of library code 2: Epson inkjets, printed through the
// ESC/P-R raster kit as one kit job per page. The models it serves and their
// raster resolution come from the bundle resource "ijs_epson.dat"; paper
// sizes come from the kit's tables for 300 and 360 dots per inch.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/escpr/JobAttributes.h"
#include "platform/kits/escpr/Kit.h"
#include "printing/drivers/HXDriverLibrary.h"

namespace quorlane {

class Epson : public HXDriverLibrary {
 public:
  struct ModelEntry {
    std::string name;
    int32_t dpi = 0;
  };

  Epson() = default;

  std::string name() const override { return "Epson"; }
  std::optional<std::string> findDriver(const std::string& model) override;
  bool setDriverDetails(HXPrinter& printer) override;
  void populateDrivers(std::vector<std::string>& drivers) override;
  bool print() override;

  // The model list, read from "ijs_epson.dat" on first use and kept.
  const std::vector<ModelEntry>& modelData();
  // The first entry of that name, ignoring case.
  std::optional<ModelEntry> getModelData(const std::string& name);
  // The kit's settings for a page of this printer.
  escpr::JobAttributes jobAttributes(const HXPrinter& printer);

 private:
  std::once_flag modelDataRead_;
  std::vector<ModelEntry> modelData_;
  escpr::Kit kit_;  // one job at a time, rewritten by every print

  static std::vector<ModelEntry> readModelData();
  // The kit job of one page after its attributes are set; failures leave
  // their text in error().
  void convertPage(DriverPageSource& source, bool monochrome);
  // Sends the page's rows; false when a stop ended the page early.
  bool printRows(DriverPageSource& source, int32_t colorMode);
};

}  // namespace quorlane
