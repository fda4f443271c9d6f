#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printing/drivers/GutenprintLibrary.h"
#include "printing/drivers/HXDriverLibrary.h"

namespace quorlane {

// The driver adapter of library code 0: every printer model of the Gutenprint
// library as a driver. The driver code of its driver strings is a Gutenprint
// driver name, the title that printer's long name.
class Gutenprint : public HXDriverLibrary {
 public:
  // The library itself starts on the first look-up, not here: loading its
  // model list takes long enough to hold up the first screen.
  Gutenprint() = default;

  std::string name() const override { return "Gutenprint"; }
  // The first model whose long name equals the text, ignoring case.
  std::optional<std::string> findDriver(const std::string& model) override;
  bool setDriverDetails(HXPrinter& printer) override;
  void populateDrivers(std::vector<std::string>& drivers) override;
  bool print() override;

  // The settings a page of `printer` prints with, for its driver `driver`.
  static GutenprintLibrary::JobSettings jobSettings(const HXPrinter& printer, const std::string& driver);

 private:
  static GutenprintLibrary& library() { return GutenprintLibrary::shared(); }
};

}  // namespace quorlane
