/*
 * Prints to printers that take XML command envelopes over the driver connection. findDriver claims
 * models by a case-blind name test, and setDriverDetails fills a fixed paper list and a locale
 * default. print() encodes the page as JPEG, and sendPage sends StartJob, SetConfiguration and
 * SendData, then the raw JPEG bytes, then EndJob. A failed step sets error() and skips the rest.
 * Progress lives in an atomic, is posted as SETPRINTPROGRESS notifications and is advanced by
 * bytesSended while the connection writes.
 */
#include "printing/drivers/Canon.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "core/util/StringUtils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {

// Quality 0.95 on the encoder's 1..100 scale.
constexpr int kJpegQuality = 95;
// Every job announces itself under the same id.
constexpr std::string_view kJobId = "00000002";
// paperId strips this prefix, so "default_na_letter_8.5x11in" is sent as "na_letter_8.5x11in".
constexpr std::string_view kAutomaticPrefix = "default_";
// The only paper sent as photographic and borderless.
constexpr std::string_view kPhotoPaper = "na_index-4x6_4x6in";

// In every row the display size is 18 points smaller each way than the sheet size.
struct CanonPaper {
  const char* serverId;
  const char* title;
  int32_t displayWidth, displayHeight;  // points
  int32_t width, height;                // points
};

// The ids are the printer's own paper-size names.
constexpr std::array<CanonPaper, 5> kPapers = {{
    {"na_index-4x6_4x6in", "Photo, 4x6 inch", 270, 414, 288, 432},
    {"custom_canon_89x127mm", "L, 3.5x5 inch", 234, 342, 252, 360},
    {"na_letter_8.5x11in", "Letter", 594, 774, 612, 792},
    {"iso_a4_210x297mm", "A4", 577, 824, 595, 842},
    {"default_na_letter_8.5x11in", "Auto - Letter", 594, 774, 612, 792},
}};

// Uses std::search with a case-folding comparison, so any mix of upper and lower case matches.
bool containsIgnoringCase(std::string_view text, std::string_view needle) {
  const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
    return lowercase(a) == lowercase(b);
  });
  return found != text.end();
}

int32_t tenthsOfMillimetre(int32_t points) { return points * 254 / 72; }

// Index 2 is Letter and 3 is A4, so an en_US paper locale gets Letter and every other locale gets
// A4.
std::string localeDefaultPaper() {
  return currentLocaleIdentifier(LocaleCategory::Paper) == "en_US" ? kPapers[2].serverId : kPapers[3].serverId;
}

}  // namespace

std::optional<std::string> Canon::findDriver(const std::string& model) {
  if (!containsIgnoringCase(model, "canon")) return std::nullopt;
  return HXPrinter::composeDriver(HXPrinter::kLibraryCanon, std::string(kDriverCode), model);
}

bool Canon::setDriverDetails(HXPrinter& printer) {
  // The list is cleared in place and refilled, so repeated calls never duplicate papers.
  printer.papers().clear();
  for (const auto& row : kPapers) {
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(row.serverId);
    paper->setTitle(row.title);
    // A4's 595 by 842 points become 2099 by 2970 tenths, truncated.
    paper->setDisplayWidth(tenthsOfMillimetre(row.displayWidth));
    paper->setDisplayHeight(tenthsOfMillimetre(row.displayHeight));
    paper->setWidth(tenthsOfMillimetre(row.width));
    paper->setHeight(tenthsOfMillimetre(row.height));
    paper->setCustom(false);
    printer.papers().push_back(std::move(paper));
  }
  printer.setDefaultPaperId(localeDefaultPaper());
  return true;
}

void Canon::changeProgress(float value) {
  progress_.store(value);
  NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", this, {{"progress", Value(static_cast<double>(value))}});
}

void Canon::bytesSended(int64_t sent, int32_t totalSize) {
  // Progress moves in sixteenths of the total, 0.15 plus 0.05 per step: half sent is step 8 and
  // gives 0.55, all sent gives 0.95, and a zero total stays at 0.15. A value is posted only when
  // it changes.
  const int64_t step = totalSize == 0 ? 0 : 16 * sent / totalSize;
  const auto value = static_cast<float>(0.15 + 0.05 * static_cast<double>(step));
  if (value != progress_.load()) changeProgress(value);
}

// Falls back from the profile paper's id to the printer's default id to the locale paper, then
// strips the automatic prefix.
std::string Canon::paperId(const HXPrinter& printer) {
  const auto profile = printer.profile();
  const auto paper = profile ? profile->paper() : nullptr;
  std::string id = paper ? paper->serverId().value_or("") : "";
  if (id.empty()) id = printer.defaultPaperId().value_or("");
  if (id.empty()) id = localeDefaultPaper();
  if (id.starts_with(kAutomaticPrefix)) id.erase(0, kAutomaticPrefix.size());
  return id;
}

bool Canon::sendCommand(DriverConnection& connection, std::string_view operation,
                        const std::vector<std::string>& parameters) {
  // Every piece is only buffered; the flush at the end decides whether the command succeeded.
  const auto write = [&](std::string_view piece) {
    connection.writeBuffered(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
  };
  write(R"(<?xml version="1.0" encoding="utf-8" ?>)");
  write(R"(<cmd xmlns:ivec="http://www.canon.com/ns/cmd/2008/07/common/">)");
  write("<ivec:contents>");
  write(fmt::format("<ivec:operation>{}</ivec:operation>", operation));
  write(R"(<ivec:param_set servicetype="print">)");
  write(fmt::format("<ivec:jobID>{}</ivec:jobID>", kJobId));
  for (const auto& parameter : parameters) write(parameter);
  write("</ivec:param_set>");
  write("</ivec:contents>");
  write("</cmd>");
  if (connection.flush()) return true;
  setError(connection.spoolFailure().value_or("Connection error"));
  return false;
}

bool Canon::print() {
  setStopped(false);
  setError(std::nullopt);
  const auto source = pageSource();
  const auto printer = this->printer();
  const auto connection = this->connection();
  // Returns false without setting error() when a page source, printer or connection is missing.
  if (!source || !printer || !connection) return false;
  if (!stopped()) {
    changeProgress(0.0f);
    const auto image = source->getUIImage();
    // A null image gives an empty buffer and is reported like a failed encoding.
    const auto jpeg = image ? gfx::JpegCodec::encode(*image, kJpegQuality) : std::vector<uint8_t>();
    if (jpeg.empty()) {
      setError("image processing problem");
      QLOG_ERROR("Canon image processing problem.");
    } else if (!stopped()) {
      sendPage(*connection, *printer, jpeg);
    }
  }
  // A stop once the page is under way lets it finish; the job still fails.
  if (stopped()) QLOG_INFO("Printing cancelled");
  return !error();
}

void Canon::sendPage(DriverConnection& connection, const HXPrinter& printer, const std::vector<uint8_t>& jpeg) {
  QLOG_INFO("JPEG image ready");
  // A failing command ends the sequence; sendCommand has already set the error.
  if (!sendCommand(connection, "StartJob", {"<ivec:bidi>0</ivec:bidi>"})) return;
  // Stored profiles are read from disk: a paper id never adds markup.
  const auto paper = XmlElement::escapedXmlString(paperId(printer), false);
  // Compared after escaping; escaping leaves the photo id unchanged, since it holds no markup
  // characters.
  const bool photo = paper == kPhotoPaper;
  if (!sendCommand(connection, "SetConfiguration",
                   {fmt::format("<ivec:papersize>{}</ivec:papersize>", paper),
                    fmt::format("<ivec:papertype>{}</ivec:papertype>", photo ? "photographic" : "stationery"),
                    fmt::format("<ivec:borderlessprint>{}</ivec:borderlessprint>", photo ? "ON" : "OFF")})) {
    return;
  }
  if (!sendCommand(connection, "SendData",
                   {"<ivec:format>JPEG</ivec:format>", fmt::format("<ivec:datasize>{}</ivec:datasize>", jpeg.size())})) {
    return;
  }
  // Progress reads 0.1 before the bytes go out; bytesSended then takes it from 0.15 up to 0.95.
  changeProgress(0.1f);
  QLOG_INFO("Writing jpeg image");
  // Only a connection that can report write progress gets this driver as its listener, held
  // weakly.
  if (connection.respondsToWriteBufferedWithProgress()) {
    connection.writeBuffered(jpeg, weak_from_this());
  } else {
    connection.writeBuffered(jpeg);
  }
  if (!connection.flush()) {
    setError(connection.spoolFailure().value_or("Connection error"));
    QLOG_ERROR("Canon flush failed.");
    return;
  }
  // EndJob goes out only after the image flushed, and progress reaches 1.0 only if EndJob
  // succeeded.
  if (!sendCommand(connection, "EndJob", {})) return;
  QLOG_INFO("Print postfix");
  changeProgress(1.0f);
}

}  // namespace quorlane
