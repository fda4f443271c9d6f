/*
 * Drives one ESC/P-R print job through a fixed order. initialize installs the host functions,
 * setupJobAttributes checks the settings and measures the media, and setBandBuffers and
 * allocatePageBuffers hand over and check the row buffers. Then come attachPrinter, startJob,
 * startPage, printBand, endPage and endJob. The job steps take the host's lock through HostLock
 * and return kWrongState out of order. Command bytes go through a CommandWriter built on the job's
 * output function; each row is trimmed of white edges and run-length compressed into the packed
 * buffer first.
 */
#include "platform/kits/escpr/Kit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/kits/escpr/PaperTables.h"
#include "platform/kits/escpr/RunLength.h"

namespace quorlane::escpr {

namespace {

constexpr uint8_t kClassSetup = 'q';
constexpr uint8_t kClassPage = 'p';
constexpr uint8_t kClassData = 'd';
constexpr uint8_t kClassJob = 'j';
constexpr uint8_t kCompressionRunLength = 1;
constexpr uint8_t kColorPlaneRgb = 1;
constexpr int32_t kMaxAdjustment = 50;

// The resolution byte of "setj".
std::optional<uint8_t> resolutionCode(uint8_t inputResolution) {
  switch (inputResolution) {
    case kResolution360: return 0;
    case kResolution720: return 1;
    case kResolution300: return 2;
    default: return std::nullopt;
  }
}

bool known(int32_t value, std::initializer_list<int32_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

bool mediaTypeKnown(int32_t id) {
  for (const auto& row : mediaTypes()) {
    // The table ends at a kEndOfTable row; ids listed after it are never matched.
    if (row.id == kEndOfTable) return false;
    if (row.id == id) return true;
  }
  return false;
}

bool adjustmentValid(int8_t value) { return value >= -kMaxAdjustment && value <= kMaxAdjustment; }

}  // namespace

// Holds the host's lock while a kit operation runs.
class Kit::HostLock {
 public:
  explicit HostLock(const HostFunctions& functions) : functions_(functions) {
    if (functions_.lock) functions_.lock();
  }
  ~HostLock() {
    if (functions_.unlock) functions_.unlock();
  }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;

 private:
  const HostFunctions& functions_;
};

Kit::~Kit() { releaseBuffers(); }

// Held buffers are handed to the host's release function, or only forgotten when there is none;
// clearing buffersReady_ makes a new job pass allocatePageBuffers again.
void Kit::releaseBuffers() {
  if (functions_.release) {
    if (band_) functions_.release(band_);
    if (packed_) functions_.release(packed_);
  }
  band_ = packed_ = nullptr;
  bandSize_ = packedSize_ = 0;
  buffersReady_ = false;
}

Status Kit::initialize(const HostFunctions& functions) {
  // The previous job's buffers are released with the previous host functions before the new ones
  // replace them.
  releaseBuffers();
  functions_ = functions;
  HostLock lock(functions_);
  attributes_ = {};
  writer_.reset();
  state_ = State::Idle;
  printerAttached_ = false;
  rasterWidth_ = rasterHeight_ = paperWidth_ = paperHeight_ = topMargin_ = leftMargin_ = 0;
  bandCount_ = 0;
  return functions_.allocate && functions_.release ? kOk : kHostFunctionMissing;
}

Status Kit::setupJobAttributes(const JobAttributes& attributes) {
  HostLock lock(functions_);
  if (state_ != State::Idle) return kWrongState;
  if (!attributes.output) return kNoOutput;
  if (!resolutionCode(attributes.inputResolution) || !mediaTypeKnown(attributes.mediaTypeId) ||
      !known(attributes.layout, {kLayoutBordered, kLayoutBorderless}) ||
      !known(attributes.quality, {kQualityDraft, kQualityNormal, kQualityHigh}) ||
      !known(attributes.printDirection, {kDirectionDefault, kDirectionBidirectional, kDirectionUnidirectional}) ||
      !adjustmentValid(attributes.brightness) || !adjustmentValid(attributes.contrast) ||
      !adjustmentValid(attributes.saturation) || attributes.colorPlane != kColorPlaneRgb ||
      attributes.monochrome > 1) {
    return kBadParameter;
  }
  // attributes_ is set first because measureMedia reads it. On failure the state stays Idle, so
  // the call can be repeated.
  attributes_ = attributes;
  if (const auto status = measureMedia(); status != kOk) return status;
  writer_.emplace(attributes_.output);
  state_ = State::Configured;
  return kOk;
}

Status Kit::measureMedia() {
  // 720 dpi doubles the 360 dpi sizes.
  const bool at300 = attributes_.inputResolution == kResolution300;
  const int32_t scale = attributes_.inputResolution == kResolution720 ? 2 : 1;
  // mediaSizeId is checked only here: an id missing from the table, or one with a zero size, gives
  // kMediaSizeUnknown.
  const auto* size = findPaperSize(at300 ? paperSizes300() : paperSizes360(), attributes_.mediaSizeId);
  if (!size || size->paperWidth <= 0 || size->paperHeight <= 0) return kMediaSizeUnknown;
  paperWidth_ = size->paperWidth * scale;
  paperHeight_ = size->paperHeight * scale;
  if (attributes_.layout == kLayoutBorderless) {
    // Centred on the sheet, overhanging every edge.
    rasterWidth_ = size->borderlessWidth * scale;
    rasterHeight_ = size->borderlessHeight * scale;
    // Negative margins put the raster's edges outside the sheet: a 2960-dot raster on a 2880-dot
    // sheet gives leftMargin_ -40.
    leftMargin_ = -(rasterWidth_ - paperWidth_) / 2;
    topMargin_ = -(rasterHeight_ - paperHeight_) / 2;
  } else {
    rasterWidth_ = size->printableWidth * scale;
    rasterHeight_ = size->printableHeight * scale;
    leftMargin_ = size->marginLeft() * scale;
    topMargin_ = size->marginTop() * scale;
  }
  return kOk;
}

void Kit::setBandBuffers(uint8_t* band, size_t bandSize, uint8_t* packed, size_t packedSize) {
  HostLock lock(functions_);
  releaseBuffers();
  band_ = band;
  // A null pointer records size zero, which allocatePageBuffers then rejects with kMemoryError.
  bandSize_ = band ? bandSize : 0;
  packed_ = packed;
  packedSize_ = packed ? packedSize : 0;
}

Status Kit::allocatePageBuffers() {
  HostLock lock(functions_);
  if (state_ != State::Configured) return kWrongState;
  const size_t rowBytes = size_t(rasterWidth_) * kBytesPerPixel;
  // Nothing is allocated here: the host's buffers must hold one full row and the worst-case
  // compressed row.
  if (bandSize_ < rowBytes || packedSize_ < RunLength::bound(size_t(rasterWidth_), kBytesPerPixel)) {
    return kMemoryError;
  }
  buffersReady_ = true;
  state_ = State::Ready;
  return kOk;
}

Status Kit::attachPrinter(int32_t protocol) {
  HostLock lock(functions_);
  if (protocol != kProtocolHostOutput) return kNoPrinter;
  printerAttached_ = true;
  return kOk;
}

Status Kit::startJob() {
  HostLock lock(functions_);
  if (state_ != State::Ready || !buffersReady_) return kWrongState;
  if (!printerAttached_) return kNoPrinter;
  LocalTime now;
  // Without a localTime function the TI command carries an all-zero time.
  if (functions_.localTime) functions_.localTime(&now);
  writer_->leavePacketMode();
  writer_->reset();
  const uint8_t source = attributes_.paperSource == kPaperSourceAuto ? 0xFF : uint8_t(attributes_.paperSource);
  writer_->remote({
      {"TI", {0x00, uint8_t(now.year >> 8), uint8_t(now.year), now.month, now.day, now.hour, now.minute, now.second}},
      {"JS", {0x00, 0x00, 0x00, 0x00}},
      {"PP", {0x00, 0x01, source}},
  });
  writeJobSettings();
  state_ = State::JobStarted;
  return kOk;
}

void Kit::writeJobSettings() {
  std::vector<uint8_t> job;
  for (const int32_t value : {paperWidth_, paperHeight_, topMargin_, leftMargin_, rasterWidth_, rasterHeight_}) {
    // Negative margins go out in their two's-complement 32-bit form.
    CommandWriter::putBigEndian(job, static_cast<uint32_t>(value), 4);
  }
  job.push_back(*resolutionCode(attributes_.inputResolution));
  job.push_back(static_cast<uint8_t>(attributes_.printDirection));
  writer_->command(kClassSetup, "setj", job);

  std::vector<uint8_t> quality = {
      static_cast<uint8_t>(attributes_.mediaTypeId),
      static_cast<uint8_t>(attributes_.quality),
      attributes_.monochrome,
      static_cast<uint8_t>(attributes_.brightness),
      static_cast<uint8_t>(attributes_.contrast),
      static_cast<uint8_t>(attributes_.saturation),
      attributes_.colorPlane,
  };
  CommandWriter::putBigEndian(quality, 0, 2);  // no palette with RGB rows
  writer_->command(kClassSetup, "setq", quality);
}

Status Kit::startPage() {
  HostLock lock(functions_);
  if (state_ != State::JobStarted) return kWrongState;
  writer_->command(kClassPage, "sttp", {});
  bandCount_ = 0;
  state_ = State::PageOpen;
  return kOk;
}

Status Kit::printBand(const uint8_t* rows, uint32_t rowBytes, uint32_t* lineCount) {
  HostLock lock(functions_);
  // lineCount is both the number of rows asked for and, on return, the number printed. It is
  // zeroed before the state check, so a refused call reports zero rows.
  if (!lineCount) return kBadParameter;
  const uint32_t asked = *lineCount;
  *lineCount = 0;
  if (state_ != State::PageOpen) return kWrongState;
  if (!rows || rowBytes < uint32_t(rasterWidth_) * kBytesPerPixel) return kBadParameter;
  // Rows past the page height are ignored without error: with 100 rows, 98 printed and 5 asked
  // for, two are printed and lineCount becomes 2.
  while (*lineCount < asked && bandCount_ < rasterHeight_) {
    printRow(rows + size_t(*lineCount) * rowBytes);
    ++bandCount_;
    ++*lineCount;
  }
  return kOk;
}

void Kit::printRow(const uint8_t* row) {
  const size_t rowBytes = size_t(rasterWidth_) * kBytesPerPixel;
  std::memcpy(band_, row, rowBytes);
  const auto white = [&](int32_t x) {
    const uint8_t* p = band_ + size_t(x) * kBytesPerPixel;
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
  };
  int32_t first = 0;
  while (first < rasterWidth_ && white(first)) ++first;
  // An all-white row sends no command, but printBand still counts it, so later rows keep their
  // vertical position.
  if (first == rasterWidth_) return;  // the paper stays white
  int32_t last = rasterWidth_ - 1;
  while (white(last)) --last;
  // Only the span from the first to the last non-white pixel is sent: pixels 10 to 19 give a width
  // of 10 starting at x 10.
  const int32_t width = last - first + 1;
  const size_t packed =
      RunLength::compress(band_ + size_t(first) * kBytesPerPixel, size_t(width), kBytesPerPixel, packed_);
  // Position, compression, and a band of `width` pixels by one row.
  const std::array<uint8_t, 9> header = {
      uint8_t(first >> 8),  uint8_t(first), uint8_t(bandCount_ >> 8), uint8_t(bandCount_), kCompressionRunLength,
      uint8_t(width >> 8), uint8_t(width), 0x00,                     0x01,
  };
  writer_->command(kClassData, "dsnd", header, std::span<const uint8_t>(packed_, packed));
}

Status Kit::endPage(bool morePages) {
  HostLock lock(functions_);
  if (state_ != State::PageOpen) return kWrongState;
  // The byte tells the printer whether another page follows. The state returns to JobStarted
  // either way, so startPage can run again.
  const uint8_t next = morePages ? 1 : 0;
  writer_->command(kClassPage, "endp", std::span<const uint8_t>(&next, 1));
  state_ = State::JobStarted;
  return kOk;
}

Status Kit::endJob() {
  {
    HostLock lock(functions_);
    // A job may end with a page still open, and no endp is written for that page.
    if (state_ != State::JobStarted && state_ != State::PageOpen) return kWrongState;
    writer_->command(kClassJob, "endj", {});
    writer_->remote({{"LD", {}}, {"JE", {0x00}}});
    state_ = State::Idle;
  }
  // The band buffers are given up after the lock is dropped, so a following job needs
  // setBandBuffers again before allocatePageBuffers.
  releaseBuffers();
  return kOk;
}

}  // namespace quorlane::escpr
