/*
 * Implements the HP adapter on the kit in platform/kits/hp. A resource file maps model texts to
 * kit device keywords, and looking up a model, listing drivers and filling a printer's details
 * each build a fresh PlatformServices and PrintContext, select the device by keyword, then drop
 * them again. Printing takes the page source, printer snapshot and connection set on the base and
 * builds the context at the page width. It then applies the printer's profile, feeds RGB rows
 * through a kit Job page by page, and flushes the connection only after the job has ended. Kit
 * statuses above zero count as errors; those below zero count as warnings and are only logged.
 */
#include "printing/drivers/Hplip.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include <fmt/format.h>

#include "core/util/StringUtils.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/hp/Job.h"
#include "platform/kits/hp/PrintContext.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/drivers/PlatformServices.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {

// Pairs a kit code with the title shown to the user; the code, written as a decimal string,
// becomes the server id that applyProfile later turns back into a code.
struct CodeTitle {
  int32_t code;
  const char* title;
};

// The kit's papers in the order printers list them.
constexpr std::array<CodeTitle, 29> kPapers = {{
    {apdk::kLetter, "Letter"},
    {apdk::kLegal, "Legal"},
    {apdk::kExecutive, "Executive"},
    {apdk::kLedger, "Ledger"},
    {apdk::kA3, "A3"},
    {apdk::kA4, "A4"},
    {apdk::kA5, "A5"},
    {apdk::kA6, "A6"},
    {apdk::kPhoto, "Photo"},
    {apdk::kPhoto5x7, "Photo 5x7"},
    {apdk::kPhoto4x8, "Photo 4x8"},
    {apdk::kPhoto4x12, "Photo 4x12"},
    {apdk::kB4, "B4"},
    {apdk::kB5, "B5"},
    {apdk::kOufukuHagaki, "Oufuku-Hagaki"},
    {apdk::kHagaki, "Hagaki"},
    {apdk::kSuperB, "Super B"},
    {apdk::kFlsa, "Flsa"},
    {apdk::kA6WithTearOffTab, "A6 with tear-off tab"},
    {apdk::kCd3Inch, "3 in. CD or DVD"},
    {apdk::kCd5Inch, "5 in. CD or DVD"},
    {apdk::kEnvelopeNo10, "Number 10 Envelope"},
    {apdk::kEnvelopeA2, "A2 Envelope"},
    {apdk::kEnvelopeC6, "C6 Envelope"},
    {apdk::kEnvelopeDL, "DL Envelope"},
    {apdk::kJapaneseEnvelope3, "Japanese Envelope #3"},
    {apdk::kJapaneseEnvelope4, "Japanese Envelope #4"},
    {apdk::kJapaneseCard, "Japanese card (3.5 in. x 5 in.)"},
    {apdk::kCustomSize, "Custom size"},
}};

// These codes become the keys of the printer's quality map, and applyProfile passes the chosen key
// back to the kit as the quality.
constexpr std::array<CodeTitle, 7> kQualities = {{
    {apdk::kQualityNormal, "Normal"},
    {apdk::kQualityDraft, "Draft"},
    {apdk::kQualityBest, "Best"},
    {apdk::kQualityHighresPhoto, "Highres Photo"},
    {apdk::kQualityFastDraft, "Fast Draft"},
    {apdk::kQualityAuto, "Auto"},
    {apdk::kQualityFast, "Fast"},
}};

// Listed for every HP driver as they stand; unlike papers, sources are not probed against the
// device.
constexpr std::array<CodeTitle, 8> kMediaSources = {{
    {apdk::kSourceUpper, "Upper"},
    {apdk::kSourceManual, "Manual"},
    {apdk::kSourceEnvelope, "Envelope"},
    {apdk::kSourceLower, "Lower"},
    {apdk::kSourceLargeCapacity, "Large Capacity"},
    {apdk::kSourcePhoto, "Photo"},
    {apdk::kSourceAuto, "Auto"},
    {apdk::kSourceCdDvd, "CD/DVD"},
}};

// A paper the kit refused; its warnings (other negative answers) still set it.
bool paperRefused(apdk::DriverError status) { return status == apdk::kIllegalPaperSize || status > 0; }

// Statuses print as unsigned hexadecimal, so 16 gives "0x10" and -1 gives "0xffffffff".
std::string hex(apdk::DriverError status) { return fmt::format("{:#x}", static_cast<uint32_t>(status)); }

// Also strips carriage returns, so a map file with CRLF line ends still splits cleanly.
std::string trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

// Keeps empty fields: "a;;b" gives "a", "", "b", and text without the separator gives a single
// part, itself.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

Hplip::Hplip() = default;

std::string Hplip::pcl5e() const { return std::string(HplipDriverStrings::kPcl5e); }

std::string Hplip::pcl5c() const { return std::string(HplipDriverStrings::kPcl5c); }

// Builds both into locals and hands them out only when neither constructor reported an error; on
// failure the out-parameters are left untouched and the error text is set. The context is built on
// the services, so callers release the context first.
bool Hplip::createServices(std::unique_ptr<PlatformServices>& services, std::unique_ptr<apdk::PrintContext>& context,
                           int32_t pageWidth) {
  auto newServices = std::make_unique<PlatformServices>(*this);
  if (const auto status = newServices->constructorStatus(); status > 0) {
    setError("Error initializing services: " + hex(status));
    return false;
  } else if (status < 0) {
    QLOG_WARN("Warning initializing services: {}", hex(status));
  }
  // A negative width is clamped to 0 before the unsigned conversion. Letter, normal quality, plain
  // media and RGB are only starting values; convertPages and applyProfile select the real ones.
  auto newContext = std::make_unique<apdk::PrintContext>(*newServices, static_cast<uint32_t>(std::max(pageWidth, 0)),
                                                         apdk::kLetter, apdk::kQualityNormal, apdk::kMediaPlain,
                                                         apdk::kColorRgb, false);
  if (const auto status = newContext->constructorStatus(); status > 0) {
    setError("Error initializing context: " + hex(status));
    return false;
  } else if (status < 0) {
    QLOG_WARN("Warning initializing context: {}", hex(status));
  }
  services = std::move(newServices);
  context = std::move(newContext);
  return true;
}

// The first line is a header and is skipped, and a missing file yields no lines. Each later line
// is trimmed and split on "|" into a ";"-separated list of model texts and a keyword, so "A;B|K"
// gives models A and B for keyword K. Fields past the second are ignored, and lines with fewer
// than two are skipped.
std::vector<Hplip::ModelLine> Hplip::readModelMap() {
  std::vector<ModelLine> lines;
  std::ifstream file(Paths::resource("ijs_hplip.dat"));
  std::string line;
  if (!std::getline(file, line)) return lines;  // the header
  while (std::getline(file, line)) {
    const auto fields = split(trimmed(line), '|');
    if (fields.size() < 2) continue;
    lines.push_back({split(fields[0], ';'), fields[1]});
  }
  return lines;
}

// Compares the whole model text, case-insensitively, against every listed text without stopping at
// a hit, so when several lines list the same text the last one's keyword wins. The file is read
// again on each call.
std::optional<std::string> Hplip::resolveModel(const std::string& model) {
  std::optional<std::string> keyword;
  for (const auto& line : readModelMap()) {
    for (const auto& text : line.models) {
      if (caseInsensitiveEquals(text, model)) keyword = line.keyword;
    }
  }
  return keyword;
}

// Opens its own services for each keyword; answers none when they cannot be built or the kit
// rejects the keyword.
std::optional<std::string> Hplip::modelForKeyword(const std::string& keyword) {
  std::unique_ptr<PlatformServices> services;
  std::unique_ptr<apdk::PrintContext> context;
  if (!createServices(services, context, 0)) return std::nullopt;
  if (context->selectDevice(keyword.c_str()) != apdk::kNoError) return std::nullopt;
  return std::string(context->printerModel());
}

// Prefixes are case-sensitive and tried in order: "DJ990" gives "HP DeskJet 990", "LJ4000" gives
// "HP LaserJet 4000", and anything else just gains "HP ".
std::string Hplip::driverTitleFromModel(const std::string& model) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFamilies = {{
      {"DJ", "HP DeskJet "},
      {"LJ", "HP LaserJet "},
      {"OJ", "HP OfficeJet "},
      {"PS", "HP PhotoSmart "},
      {"AP", "HP Apollo "},
  }};
  for (const auto& [prefix, family] : kFamilies) {
    if (model.starts_with(prefix)) return std::string(family) + model.substr(prefix.size());
  }
  return "HP " + model;
}

std::optional<std::string> Hplip::findDriver(const std::string& model) {
  // Clears the error so that logError reports only this lookup's failure, not a leftover from an
  // earlier call.
  setError(std::nullopt);
  const auto keyword = resolveModel(model);
  if (!keyword) return std::nullopt;
  std::unique_ptr<PlatformServices> services;
  std::unique_ptr<apdk::PrintContext> context;
  if (!createServices(services, context, 0)) {
    logError(__func__);
    return std::nullopt;
  }
  std::optional<std::string> driver;
  if (const auto status = context->selectDevice(keyword->c_str()); status != apdk::kNoError) {
    setError("Error selecting device: " + hex(status));
  } else {
    const std::string name = context->printerModel();
    driver = HXPrinter::composeDriver(HXPrinter::kLibraryHplip, name, driverTitleFromModel(name));
  }
  context.reset();
  services.reset();
  if (!driver) logError(__func__);
  return driver;
}

// Each model text on a line yields its own driver string, all sharing the kit's model name; a line
// whose keyword the kit rejects adds nothing.
void Hplip::populateDrivers(std::vector<std::string>& drivers) {
  for (const auto& line : readModelMap()) {
    const auto name = modelForKeyword(line.keyword);
    if (!name) continue;
    for (const auto& title : line.models) drivers.push_back(HXPrinter::composeDriver(HXPrinter::kLibraryHplip, *name, title));
  }
}

bool Hplip::setDriverDetails(HXPrinter& printer) {
  std::unique_ptr<PlatformServices> services;
  std::unique_ptr<apdk::PrintContext> context;
  if (!createServices(services, context, 0)) return false;
  const auto code = HXPrinter::driverCode(printer.selectedDriver()).value_or("");
  if (const auto status = context->selectDevice(code.c_str()); status != apdk::kNoError) {
    setError("Error selecting device: " + hex(status));
    logError(__func__);
    return false;
  }
  // Letter is the default paper when the paper locale is en_US, and A4 otherwise; if the device
  // refuses that paper, the printer keeps whatever default it already had.
  const bool unitedStates = currentLocaleIdentifier(LocaleCategory::Paper) == "en_US";
  printer.papers().clear();
  for (const auto& row : kPapers) {
    // Each paper is tried on the device in turn, and the physical size read afterwards belongs to
    // the paper just set; refused papers are left out of the list.
    if (paperRefused(context->setPaperSize(row.code, false))) continue;
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(std::to_string(row.code));
    paper->setTitle(row.title);
    // Inches to tenths of a millimetre, truncated.
    paper->setWidth(static_cast<int32_t>(context->physicalPageWidth() * 254.0f));
    // A page of 8.5 by 11 inches comes out as 2159 by 2794.
    paper->setHeight(static_cast<int32_t>(context->physicalPageHeight() * 254.0f));
    paper->setCustom(row.code == apdk::kCustomSize);
    printer.papers().push_back(std::move(paper));
    if ((row.code == apdk::kLetter && unitedStates) || (row.code == apdk::kA4 && !unitedStates)) {
      printer.setDefaultPaperId(std::to_string(row.code));
    }
  }
  printer.bins().clear();
  for (const auto& row : kMediaSources) {
    auto bin = std::make_shared<HXBin>();
    bin->setServerId(std::to_string(row.code));
    bin->setTitle(row.title);
    printer.bins().push_back(std::move(bin));
  }
  // The kit is set up with RGB, so every HP driver is marked as colour-capable.
  printer.setHasColor(true);
  printer.qualities().clear();
  for (const auto& row : kQualities) printer.qualities()[std::to_string(row.code)] = row.title;
  return true;
}

bool Hplip::printPages(int32_t pages) {
  // Clears the stop flag and the error first, so a stop left over from an earlier job does not end
  // this one at its first row.
  setStopped(false);
  setError(std::nullopt);
  // Each handle is taken once under the base's lock, and the page runs on these copies even if the
  // sender clears the originals meanwhile. If any one is missing, the method fails with no error
  // text.
  const auto source = pageSource();
  const auto printer = this->printer();
  const auto connection = this->connection();
  if (!source || !printer || !connection) return false;
  int32_t width = 0, height = 0;
  source->getPageWidth(width, height);

  std::unique_ptr<PlatformServices> services;
  std::unique_ptr<apdk::PrintContext> context;
  if (!createServices(services, context, width)) return false;
  // convertPages returns only after its Job has gone and ended its output, so the flush below
  // sends the whole job.
  const bool converted = convertPages(*printer, *source, *context, width, height, pages);
  context.reset();
  services.reset();
  if (!converted) {
    logError(__func__);
    return false;
  }
  // The connection buffered every write; a failed flush reports the spooler's own text when there
  // is one.
  if (!connection->flush()) {
    setError(connection->spoolFailure().value_or("Error writing to the printer"));
    logError(__func__);
    return false;
  }
  return true;
}

bool Hplip::convertPages(const HXPrinter& printer, DriverPageSource& source, apdk::PrintContext& context,
                         int32_t width, int32_t height, int32_t pages) {
  const auto code = HXPrinter::driverCode(printer.selectedDriver()).value_or("");
  if (context.selectDevice(code.c_str()) != apdk::kNoError) {
    setError("SelectDevice failed");
    return false;
  }
  applyProfile(printer, context);

  // The job ends its output when it goes, before the context it prints with.
  apdk::Job job(context);
  if (const auto status = job.constructorStatus(); status > 0) {
    setError("Error initializing job: " + hex(status));
    return false;
  } else if (status < 0) {
    QLOG_WARN("Warning initializing job: {}", hex(status));
  }
  // One RGB row holds three bytes per pixel, so a 2480-pixel page takes 7440 bytes; a negative
  // width gives an empty buffer.
  std::vector<uint8_t> row(static_cast<size_t>(std::max(width, 0)) * 3);
  // Each page asks the source for rows 0 to height-1 again, and each ends with newPage, the last
  // one included.
  for (int32_t page = 0; page < pages; ++page) {
    for (int32_t y = 0; y < height; ++y) {
      source.populatePageData(row.data(), y, DriverPageSource::kColorModeRGB);
      // Only errors end the page; a warning from sendRasters is ignored.
      if (const auto status = job.sendRasters(row.data()); status > 0) {
        setError("Error sending rasters: " + hex(status));
        return false;
      }
      if (stopped()) return false;  // stop() left "Stopped"
    }
    if (const auto status = job.newPage(); status > 0) {
      setError("Error on new page: " + hex(status));
      return false;
    }
  }
  return true;
}

void Hplip::applyProfile(const HXPrinter& printer, apdk::PrintContext& context) {
  const auto profile = printer.profile();
  const auto paper = profile ? profile->paper() : nullptr;
  // The profile's paper is tried first; with no profile, no paper or a refused paper, Letter is
  // selected instead.
  bool paperSet = false;
  if (paper) {
    paperSet = !paperRefused(context.setPaperSize(intValue(paper->serverId().value_or("")), true));
    // Custom sizes are kept in tenths of a millimetre and the kit takes inches: 2159 by 2794
    // becomes 8.5 by 11.
    if (paperSet && paper->custom()) {
      context.setCustomSize(static_cast<float>(profile->customWidth()) / 254.0f,
                            static_cast<float>(profile->customHeight()) / 254.0f);
    }
  }
  if (!paperSet) context.setPaperSize(apdk::kLetter, true);

  apdk::Quality quality;
  apdk::MediaType media;
  apdk::ColorMode color;
  bool deviceText;
  // Starts from the context's current mode settings and overrides only what the profile names:
  // colour 2 forces RGB, 1 forces grey, and any other value keeps the current choice.
  context.printModeSettings(quality, media, color, deviceText);
  if (profile && profile->color() == 2) color = apdk::kColorRgb;
  if (profile && profile->color() == 1) color = apdk::kColorGrey;
  // The quality key is a kit code written as a decimal string, as setDriverDetails stored it.
  if (profile && profile->quality()) quality = intValue(*profile->quality());
  context.selectPrintMode(quality, media, color, deviceText);

  // The tray's server id is parsed back into the kit's media source code.
  if (profile && profile->bin()) context.setMediaSource(intValue(profile->bin()->serverId().value_or("")));
}

// Logs only when an error text is set, under the calling method's name.
void Hplip::logError(const char* method) {
  if (const auto text = error()) QLOG_ERROR("{}: An error occurred: {}", method, *text);
}

}  // namespace quorlane
