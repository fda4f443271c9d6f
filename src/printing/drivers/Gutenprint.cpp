/*
 * Exposes every model of the shared Gutenprint library as a driver, matching printers by the
 * library's long names. For a chosen driver it copies the library's papers, trays, colour modes
 * and qualities onto the printer. Printing builds job settings from the printer's profile, lets
 * the library pull rows through a GutenprintPage bound to the page source and connection, flushes
 * the connection, and turns the outcome into an error text.
 */
#include "printing/drivers/Gutenprint.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/util/StringUtils.h"
#include "platform/foundation/Log.h"
#include "printing/drivers/GutenprintPage.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {
namespace {

constexpr const char* kSendFailed = "Could not send the page to the printer";
constexpr const char* kRowRejected = "The driver asked for rows the page cannot provide";
constexpr const char* kNoPrintableArea = "The driver has no printable area for this paper";

// Tenths of a millimetre to whole points.
int points(double tenths) { return static_cast<int>(tenths * 72 / 254); }

std::string uppercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Points to whole tenths of a millimetre, truncated.
int32_t tenthsOfMillimetre(double points) { return static_cast<int32_t>(points * 254.0 / 72.0); }

}  // namespace

std::optional<std::string> Gutenprint::findDriver(const std::string& model) {
  for (const GutenprintLibrary::Model& entry : library().models()) {
    if (caseInsensitiveEquals(entry.longName, model)) {
      return HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, entry.driver, entry.longName);
    }
  }
  return std::nullopt;
}

void Gutenprint::populateDrivers(std::vector<std::string>& drivers) {
  for (const GutenprintLibrary::Model& entry : library().models()) {
    drivers.push_back(HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, entry.driver, entry.longName));
  }
}

bool Gutenprint::setDriverDetails(HXPrinter& printer) {
  auto driver = HXPrinter::driverCode(printer.selectedDriver());
  auto description = driver ? library().describe(*driver) : std::nullopt;
  if (!description) {
    QLOG_INFO("Can't get printer");
    return false;
  }

  // Both sides are uppercased so the names match regardless of case; if several papers match, the
  // last one becomes the default, and if none does, the printer keeps its earlier default.
  const std::string defaultPaper = uppercased(HXProfile::localeDefaultPaperName());
  printer.papers().clear();
  for (const GutenprintLibrary::PaperSize& size : description->papers) {
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(size.name);
    paper->setTitle(size.text);
    paper->setWidth(tenthsOfMillimetre(size.width));
    paper->setHeight(tenthsOfMillimetre(size.height));
    // A zero dimension marks the paper custom, and jobSettings then takes its size from the
    // profile's custom width and height.
    paper->setCustom(size.width == 0 || size.height == 0);
    printer.papers().push_back(paper);
    if (uppercased(size.name) == defaultPaper) printer.setDefaultPaperId(size.name);
  }

  printer.bins().clear();
  for (const GutenprintLibrary::Choice& tray : description->trays) {
    auto bin = std::make_shared<HXBin>();
    bin->setServerId(tray.name);
    bin->setTitle(tray.text);
    printer.bins().push_back(bin);
  }

  // A printer without a colour mode keeps whatever it was told before.
  if (std::any_of(description->printingModes.begin(), description->printingModes.end(),
                  [](const GutenprintLibrary::Choice& mode) { return mode.name == "Color"; })) {
    printer.setHasColor(true);
  }

  printer.qualities().clear();
  for (const GutenprintLibrary::Choice& quality : description->qualities) {
    printer.qualities()[quality.name] = quality.text;
  }
  return true;
}

GutenprintLibrary::JobSettings Gutenprint::jobSettings(const HXPrinter& printer, const std::string& driver) {
  GutenprintLibrary::JobSettings settings;
  settings.driver = driver;
  auto profile = printer.profile();
  auto paper = profile ? profile->paper() : nullptr;
  if (paper) settings.pageSize = paper->serverId();
  // A custom paper with both custom sizes positive is sent by size in points; no paper, or a
  // custom paper without usable sizes, falls back to the locale's paper; any other paper is sent
  // by its server id alone.
  if (paper && paper->custom() && profile->customWidth() > 0 && profile->customHeight() > 0) {
    settings.pageWidth = profile->customWidth() * 72 / 254;
    settings.pageHeight = profile->customHeight() * 72 / 254;
  } else if (!paper || paper->custom()) {
    // The page was laid out on the locale's paper. The driver's own default
    // can be a page of no size at all (the PostScript drivers offer no
    // papers), which would scale the page away: give it that size, by name
    // when the driver knows it.
    const auto& papers = printer.papers();
    const std::string name = HXProfile::localeDefaultPaperName();
    // The search runs from the back, so the last paper with that id counts; the name is used only
    // when no paper was chosen, so a custom paper here always gets explicit sizes.
    auto known = std::find_if(papers.rbegin(), papers.rend(),
                              [&](const std::shared_ptr<HXPaper>& p) { return p && p->serverId() == name; });
    if (!paper && known != papers.rend()) {
      settings.pageSize = name;
    } else {
      settings.pageWidth = points(HXProfile::localeDefaultPaperSize().width);
      settings.pageHeight = points(HXProfile::localeDefaultPaperSize().height);
    }
  }
  // Only a profile colour of 2 prints in colour; a missing profile or any other value prints
  // greyscale.
  const bool color = profile && profile->color() == 2;
  settings.printingMode = color ? "Color" : "BW";
  settings.inputImageType = color ? "RGB" : "Grayscale";
  if (profile) settings.quality = profile->quality();
  return settings;
}

bool Gutenprint::print() {
  setStopped(false);
  setError(std::nullopt);

  auto printer = this->printer();
  auto driver = printer ? HXPrinter::driverCode(printer->selectedDriver()) : std::nullopt;
  if (!driver || !library().hasDriver(*driver)) {
    QLOG_INFO("Failed to get printer");
    return false;
  }
  auto source = pageSource();
  if (!source) return false;
  auto connection = this->connection();

  // The page lives in this frame for the whole library call, which asks it for rows and hands it
  // output.
  GutenprintPage page(*this, source, connection);
  auto result = library().print(jobSettings(*printer, *driver), page);
  // The connection is flushed whatever the result; a missing connection counts as not sent.
  const bool sent = connection && connection->flush();

  // A stop outranks every library result, so a page stopped midway reports "Stopped" rather than
  // the abort its missing rows cause.
  if (stopped()) {
    setError("Stopped");
    return false;
  }
  switch (result) {
    case GutenprintLibrary::JobResult::Printed:
      break;
    case GutenprintLibrary::JobResult::UnknownDriver:
      QLOG_INFO("Failed to get printer");
      return false;
    case GutenprintLibrary::JobResult::NotVerified:
      return false;
    case GutenprintLibrary::JobResult::NoPrintableArea:
      setError(kNoPrintableArea);
      return false;
    case GutenprintLibrary::JobResult::Failed:
      // A rejected row explains the failure best; otherwise an error already recorded is kept, and
      // only a failure with no text gets the generic one.
      if (page.rowRejected()) {
        setError(kRowRejected);
      } else if (!error()) {
        setError("stp_print failed");
      }
      return false;
  }
  // Reached only after a printed result, so a send failure never hides a library error; a spool
  // file's failure is reported in preference to the generic text.
  if (!sent) {
    setError(connection ? connection->spoolFailure().value_or(kSendFailed) : kSendFailed);
    return false;
  }
  return true;
}

}  // namespace quorlane
