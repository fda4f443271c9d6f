/*
 * Adapts Epson inkjets to the driver interface by running each page through the ESC/P-R kit. A
 * model list parsed once from a resource file is used both to match a reported model name and to
 * give a printer its resolution, papers and qualities. Printing turns the printer's profile into
 * kit job attributes, opens a kit job and page, feeds the page source's rows to the kit one at a
 * time, and closes the job. The kit writes through a callback into the adapter's connection, and
 * one process-wide mutex, handed to the kit as its lock functions, serialises every kit call.
 */
#include "printing/drivers/Epson.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/util/StringUtils.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/escpr/PaperTables.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {

constexpr std::string_view kMakerPrefix = "EPSON ";
constexpr std::string_view kModelFile = "ijs_epson.dat";

// The host side of the kit: the C heap, a real pause, and one lock shared
// by every kit call of the process.
std::mutex& kitMutex() {
  static std::mutex mutex;
  return mutex;
}

void* allocateMemory(size_t size) { return std::malloc(size); }
void releaseMemory(void* memory) { std::free(memory); }

int32_t pause(uint32_t microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  return 0;
}

uint32_t systemTime() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The printer's clock is left alone: every job carries the same fixed time.
int32_t fixedLocalTime(escpr::LocalTime* time) {
  *time = {1900, 1, 1, 1, 1, 1};
  return 0;
}

// Both lock functions report success at once; the kit reaches the shared mutex only through this
// pair.
int32_t lockKit() {
  kitMutex().lock();
  return 0;
}

int32_t unlockKit() {
  kitMutex().unlock();
  return 0;
}

constexpr escpr::HostFunctions kHostFunctions = {
    1, nullptr, nullptr, allocateMemory, releaseMemory, pause, systemTime, fixedLocalTime, lockKit, unlockKit,
};

// A buffer from the host allocator, white throughout; none and size 0 when
// memory ran out.
uint8_t* allocateWhite(size_t& size) {
  auto* memory = static_cast<uint8_t*>(kHostFunctions.allocate(size));
  if (memory) {
    std::memset(memory, 0xFF, size);
  } else {
    size = 0;
  }
  return memory;
}

// The table ends at its kEndOfTable row, not at the container's end; the id of the first "PLAIN"
// row is returned, and 0 when there is none.
int32_t plainMediaType() {
  for (const auto& row : escpr::mediaTypes()) {
    if (row.id == escpr::kEndOfTable) break;
    if (row.name == "PLAIN") return row.id;
  }
  return 0;
}

// Example: 2976 dots at 360 dpi gives 2976 × 254 / 360 = 2099.7, truncated to 2099 tenths.
int32_t tenthsOfMillimetre(int32_t dots, int32_t dpi) {
  return static_cast<int32_t>(static_cast<double>(dots) * 254.0 / static_cast<double>(dpi));
}

}  // namespace

// The first two lines are skipped, and each later line is kept only when it splits into exactly
// two comma-separated fields. A trailing comma counts as an extra empty field, so "X,360," is
// dropped, as are blank lines and lines without a comma. A missing file yields an empty list, so
// no model matches and no drivers are offered.
std::vector<Epson::ModelEntry> Epson::readModelData() {
  std::vector<ModelEntry> entries;
  std::ifstream file(Paths::resource(std::string(kModelFile)), std::ios::binary);
  if (!file) {
    QLOG_WARN("{} not found: no Epson drivers", kModelFile);
    return entries;
  }
  std::string line;
  for (int index = 0; std::getline(file, line); ++index) {
    if (index < 2) continue;  // the file's header
    std::vector<std::string> parts;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, ',');) parts.push_back(part);
    if (!line.empty() && line.back() == ',') parts.emplace_back();
    if (parts.size() == 2) entries.push_back({parts[0], intValue(parts[1])});
  }
  return entries;
}

const std::vector<Epson::ModelEntry>& Epson::modelData() {
  // The first caller reads the file while concurrent callers wait; later calls, and a missing
  // file, never read it again.
  std::call_once(modelDataRead_, [this] { modelData_ = readModelData(); });
  return modelData_;
}

std::optional<Epson::ModelEntry> Epson::getModelData(const std::string& name) {
  const auto& entries = modelData();
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const ModelEntry& entry) { return caseInsensitiveEquals(entry.name, name); });
  if (found == entries.end()) return std::nullopt;
  return *found;
}

std::optional<std::string> Epson::findDriver(const std::string& model) {
  std::string rest = model;
  // The prefix is stripped, ignoring case, only when something follows it: "epson X" is looked up
  // as "X", while a bare "EPSON " is looked up unchanged.
  if (model.size() > kMakerPrefix.size() && caseInsensitiveEquals(model.substr(0, kMakerPrefix.size()), kMakerPrefix)) {
    rest = model.substr(kMakerPrefix.size());
  }
  if (!getModelData(rest)) return std::nullopt;
  // Spelled as the printer reports itself, not as the model list has it.
  return HXPrinter::composeDriver(HXPrinter::kLibraryEpson, rest, "Epson " + rest);
}

void Epson::populateDrivers(std::vector<std::string>& drivers) {
  for (const auto& entry : modelData()) {
    drivers.push_back(HXPrinter::composeDriver(HXPrinter::kLibraryEpson, entry.name, "Epson " + entry.name));
  }
}

bool Epson::setDriverDetails(HXPrinter& printer) {
  // A missing driver code or a model not in the list leaves the printer untouched and answers
  // false.
  const auto entry = getModelData(HXPrinter::driverCode(printer.selectedDriver()).value_or(""));
  if (!entry) return false;
  printer.setDpi(entry->dpi);
  printer.papers().clear();
  // Sizes convert at the resolution of their table, so a model line with an
  // odd resolution still gets true paper sizes.
  const int32_t dpi = entry->dpi == 300 ? 300 : 360;
  const auto sizes = dpi == 300 ? escpr::paperSizes300() : escpr::paperSizes360();
  for (const auto& name : escpr::paperNames()) {
    if (name.id == escpr::kEndOfTable) break;
    if (name.id == escpr::kUserDefinedSize) continue;
    const auto* size = escpr::findPaperSize(sizes, name.id);
    if (!size) continue;
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(std::to_string(name.id));
    paper->setTitle(std::string(name.title));
    // Display sizes come from the full sheet, while width and height come from the borderless
    // extent, matching the borderless layout that jobAttributes always requests.
    paper->setDisplayWidth(tenthsOfMillimetre(size->paperWidth, dpi));
    paper->setDisplayHeight(tenthsOfMillimetre(size->paperHeight, dpi));
    paper->setWidth(tenthsOfMillimetre(size->borderlessWidth, dpi));
    paper->setHeight(tenthsOfMillimetre(size->borderlessHeight, dpi));
    paper->setCustom(false);
    printer.papers().push_back(std::move(paper));
  }
  // Chosen by locale alone and not checked against the list: "1" when the paper locale is exactly
  // "en_US", otherwise "0".
  printer.setDefaultPaperId(currentLocaleIdentifier(LocaleCategory::Paper) == "en_US" ? "1" : "0");
  printer.setHasColor(true);
  printer.qualities().clear();
  printer.qualities()["2"] = "Normal";
  printer.qualities()["1"] = "Draft";
  printer.qualities()["4"] = "High";
  return true;
}

escpr::JobAttributes Epson::jobAttributes(const HXPrinter& printer) {
  const auto profile = printer.profile();
  const auto paper = profile ? profile->paper() : nullptr;
  const int32_t quality = profile && profile->quality() ? intValue(*profile->quality()) : 0;
  escpr::JobAttributes attributes;
  attributes.inputResolution = printer.dpi() == 300 ? escpr::kResolution300 : escpr::kResolution360;
  attributes.mediaSizeId = paper ? intValue(paper->serverId().value_or("")) : 0;
  attributes.mediaTypeId = plainMediaType();
  attributes.layout = escpr::kLayoutBorderless;
  // Anything but the kit's draft and high values, including 0 for a missing profile or quality,
  // becomes normal.
  attributes.quality = quality == escpr::kQualityDraft || quality == escpr::kQualityHigh ? quality
                                                                                            : escpr::kQualityNormal;
  attributes.paperSource = escpr::kPaperSourceAuto;
  // Only a profile colour of 1 selects monochrome; convertPage uses the same flag to pick the row
  // layout it pulls from the page source.
  attributes.monochrome = profile && profile->color() == 1 ? 1 : 0;
  attributes.colorPlane = 1;
  attributes.printDirection = escpr::kDirectionBidirectional;
  return attributes;
}

bool Epson::print() {
  // Stop and error are reset so a previous page's state cannot fail this one; a missing page
  // source or printer answers false with no error text.
  setStopped(false);
  setError(std::nullopt);
  const auto source = pageSource();
  const auto printer = this->printer();
  if (!source || !printer) return false;
  auto attributes = jobAttributes(*printer);
  // Write results are the connection's to keep: the sender reads its failure
  // flag when the page is done.
  attributes.output = [connection = connection()](std::span<const uint8_t> bytes) {
    if (connection) connection->writeBuffered(bytes);
  };
  kit_.initialize(kHostFunctions);
  if (kit_.setupJobAttributes(attributes) != escpr::kOk) {
    setError("Error occurred in SetupJobAttrib");
  } else {
    convertPage(*source, attributes.monochrome != 0);
  }
  // Success means no error text, so a setError anywhere along the way, even after all rows were
  // sent, fails the page.
  if (const auto text = error()) QLOG_ERROR("Epson: {}", *text);
  return !error();
}

void Epson::convertPage(DriverPageSource& source, bool monochrome) {
  const size_t rowBytes = size_t(kit_.rasterWidth()) * size_t(kit_.bytesPerPixel());
  size_t bandSize = rowBytes + escpr::Kit::kBandSlack;
  size_t packedSize = rowBytes + escpr::Kit::kPackedSlack;
  auto* band = allocateWhite(bandSize);
  auto* packed = allocateWhite(packedSize);
  kit_.setBandBuffers(band, bandSize, packed, packedSize);
  if (kit_.allocatePageBuffers() != escpr::kOk) {
    setError("Error occurred in pageAllocBuffer");
    return;
  }
  // Failures before startJob return at once; once the job has started, endJob and the flush below
  // run whatever happened to the page.
  kit_.attachPrinter(escpr::kProtocolHostOutput);
  if (kit_.startJob() != escpr::kOk) {
    setError("Error occurred in StartJob");
    return;
  }
  if (kit_.startPage() != escpr::kOk) {
    setError("Error occurred in StartPage");
  } else if (printRows(source, monochrome ? DriverPageSource::kColorModeMonochrome : DriverPageSource::kColorModeRGB)) {
    if (kit_.endPage() != escpr::kOk) setError("Error occurred in EndPage");
  }
  // A stopped page is left open: ending the job ejects it as far as it got.
  if (kit_.endJob() != escpr::kOk) setError("Error occurred in EndJob");
  if (const auto connection = this->connection()) connection->flush();
}

bool Epson::printRows(DriverPageSource& source, int32_t colorMode) {
  int32_t width = 0, height = 0;
  source.getPageWidth(width, height);
  // Filled with white once: a page narrower than the kit's raster is padded
  // on the right.
  const size_t rowBytes = 3 * size_t(std::max({width, kit_.rasterWidth(), 0}));
  std::vector<uint8_t> row(rowBytes, 0xFF);
  // Rows past the kit's raster height are never requested, and a height of zero or less sends no
  // rows.
  const int32_t rows = std::min(height, kit_.rasterHeight());
  for (int32_t y = 0; y < rows; ++y) {
    source.populatePageData(row.data(), y, colorMode);
    uint32_t lines = 1;
    // No pause between rows: the connection's write blocks while the
    // printer's side is full, which is all the pacing a printer needs.
    kit_.printBand(row.data(), static_cast<uint32_t>(rowBytes), &lines);
    // Checked after each row reaches the kit; false makes convertPage skip endPage.
    if (stopped()) return false;
  }
  return true;
}

}  // namespace quorlane
