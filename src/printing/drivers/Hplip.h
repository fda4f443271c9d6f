#pragma once
// The driver adapter of library code 1: HP LaserJet-class printers, and every
// printer that falls back to the generic PCL drivers, printed through the PCL
// raster kit. Model texts map to kit devices through the bundle resource
// "ijs_hplip.dat"; each operation opens a kit session of its own and closes it
// before it returns.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/drivers/HXDriverLibrary.h"

namespace quorlane {

namespace apdk {
class PrintContext;
}
class PlatformServices;

class Hplip : public HXDriverLibrary {
 public:
  Hplip();

  std::string name() const override { return "Hplip"; }
  // The generic driver strings of the whole program.
  std::string pcl5e() const;
  std::string pcl5c() const;

  std::optional<std::string> findDriver(const std::string& model) override;
  bool setDriverDetails(HXPrinter& printer) override;
  void populateDrivers(std::vector<std::string>& drivers) override;
  bool print() override { return printPages(1); }
  // Converts that many pages from the page source as one kit job.
  bool printPages(int32_t pages);

  // The kit keyword "ijs_hplip.dat" gives a model text, compared whole and
  // ignoring case; a later line wins over an earlier one.
  std::optional<std::string> resolveModel(const std::string& model);
  // The kit's model name of the device selected by a keyword.
  std::optional<std::string> modelForKeyword(const std::string& keyword);
  // "LJ1020" is titled "HP LaserJet 1020".
  static std::string driverTitleFromModel(const std::string& model);
  // Opens a kit session for rows of `pageWidth` pixels; on failure sets the
  // error and hands out nothing.
  bool createServices(std::unique_ptr<PlatformServices>& services, std::unique_ptr<apdk::PrintContext>& context,
                      int32_t pageWidth);

 private:
  struct ModelLine {
    std::vector<std::string> models;
    std::string keyword;
  };
  // The data lines of "ijs_hplip.dat"; empty when the file is missing.
  static std::vector<ModelLine> readModelMap();

  bool convertPages(const HXPrinter& printer, DriverPageSource& source, apdk::PrintContext& context, int32_t width,
                    int32_t height, int32_t pages);
  void applyProfile(const HXPrinter& printer, apdk::PrintContext& context);
  void logError(const char* method);
};

}  // namespace quorlane
