/*
 * Drives one PCL job. The first row or page break opens the PJL and PCL job. Each input row is
 * mapped to the output rows it covers, cut to the logical page and fed to the band encoder, whose
 * callback writeRow compresses the rows and writes them through the writer. Raster graphics open
 * lazily for each page and are closed by newPage or the destructor, which also ends the job.
 * Errors stop every later call: a positive status_ from construction and the writer's failed state
 * both do.
 */
#include "platform/kits/hp/Job.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kits/hp/PrintContext.h"
#include "platform/kits/hp/RowCompressor.h"

namespace quorlane::apdk {

namespace {

// Paper-source parameter of the printer for a kit tray.
int pclSource(MediaSource source) {
  // Sources with no case of their own, kSourceAuto among them, fall to the default.
  switch (source) {
    case kSourceUpper: return 1;
    case kSourceManual: return 2;
    case kSourceEnvelope: return 6;  // the envelope feeder, not manual envelope feed
    case kSourceLower: return 4;
    case kSourceLargeCapacity: return 5;
    default: return 7;  // automatic selection
  }
}

// Configure Image Data: device RGB, direct by pixel, 8 bits per primary.
constexpr uint8_t kRgbImageData[] = {0, 3, 8, 8, 8, 8};

}  // namespace

// Checks run in order and stop at the first failure, leaving status_ set; sendRasters and newPage
// then return that status through failure() before touching the encoder.
Job::Job(PrintContext& context) : context_(context), writer_(context.services()) {
  if (context.constructorStatus() > 0) {
    status_ = context.constructorStatus();
    return;
  }
  if (!context.device()) {
    status_ = kNoDeviceSelected;
    return;
  }
  if (const DriverError error = PageGeometry::compute(context, geometry_); error != kNoError) {
    status_ = error;
    return;
  }
  SystemServices& services = context.services();
  color_ = context.colorMode() == kColorRgb;
  // Colour rows take three bytes per pixel and monochrome rows one bit: a logical width of 5100
  // needs 15300 or 638 bytes.
  rowBytes_ = color_ ? geometry_.logicalWidth * 3 : (geometry_.logicalWidth + 7) / 8;
  if (geometry_.scaled) {
    gather_ = ServiceMemory(services, geometry_.logicalWidth * 3);
    columns_ = ServiceMemory(services, geometry_.logicalWidth * sizeof(uint32_t));
    // Each raster column's source byte offset is worked out once, so scaling a row in
    // logicalPixels is a plain copy.
    if (columns_) {
      auto* offsets = reinterpret_cast<uint32_t*>(columns_.data());
      for (uint32_t i = 0; i < geometry_.logicalWidth; ++i) {
        offsets[i] = geometry_.inputColumn(geometry_.logicalOffset + i) * 3;
      }
    }
  }
  // Only monochrome rows are halftoned; for colour the encoder is given a null halftone.
  if (!color_) halftone_.emplace(services);
  encoder_ = std::make_unique<BandEncoder>(services, halftone_ ? &*halftone_ : nullptr, geometry_.logicalWidth,
                                           geometry_.logicalOffset, rowBytes_,
                                           [this](const BandEncoder::Row& row) { writeRow(row); });
  // A missing buffer makes the job unusable; nothing has been written yet, since the job starts on
  // the first row or page break.
  if (!writer_.valid() || !encoder_->valid() || (geometry_.scaled && (!gather_ || !columns_))) {
    status_ = kSystemError;
  }
}

Job::~Job() {
  // A job that never started has sent nothing, so there is nothing to close.
  if (!jobStarted_) return;
  if (rasterOpen_) endRaster();
  // Resets the printer, then the universal exit leaves PCL, matching the header sent by startJob.
  writer_.escape("E");
  writer_.escape("%-12345X");
  writer_.flush();
  context_.services().displayPrinterStatus(kStatusIdle);
}

DriverError Job::failure() const {
  // Only positive statuses stop the job; a negative warning from construction is ignored here.
  if (status_ > 0) return status_;
  return writer_.failed() ? kIoError : kNoError;
}

DriverError Job::sendRasters(const uint8_t* rgb) {
  if (const DriverError error = failure()) return error;
  if (!rgb) return kBadArgument;
  if (!jobStarted_) startJob();
  if (!rasterOpen_) startRaster();
  // Clamping to rasterHeight drops output rows past the paper's length. Example: 2550-pixel rows
  // printed at 600 dpi onto 5100 columns give firstOutputRow(0) = 0 and firstOutputRow(1) = 2, so
  // input row 0 fills output rows 0 and 1; when shrinking, an input row can cover none.
  const uint64_t end = std::min<uint64_t>(geometry_.firstOutputRow(inputRow_ + 1), geometry_.rasterHeight);
  const uint64_t first = geometry_.firstOutputRow(inputRow_);
  if (first < end) {
    // Pixels are picked only when an output row uses them, then shared by all the output rows this
    // input row covers.
    const uint8_t* pixels = logicalPixels(rgb);
    for (uint64_t row = first; row < end; ++row) encoder_->add(pixels, static_cast<uint32_t>(row));
  }
  // Every input row is counted, covered or not, so the mapping stays aligned with the page.
  ++inputRow_;
  return failure();
}

DriverError Job::newPage() {
  if (const DriverError error = failure()) return error;
  if (!jobStarted_) startJob();
  // Closing the raster ends the page's graphics before the form feed; the next row opens a fresh
  // raster with a cleared seed.
  if (rasterOpen_) endRaster();
  writer_.write("\f");
  writer_.flush();
  // The next sendRasters maps rows from the top of the new page.
  inputRow_ = 0;
  return failure();
}

void Job::startJob() {
  jobStarted_ = true;
  context_.services().displayPrinterStatus(kStatusPrinting);
  const PaperRecord& paper = context_.paper();
  writer_.escape("%-12345X@PJL\r\n");
  writer_.write(fmt::sprintf("@PJL SET RESOLUTION=%d\r\n", geometry_.resolution));
  if (paper.pclCode == kPclCustomPageSize) {
    // Custom sizes reach the printer in decipoints.
    writer_.write(fmt::sprintf("@PJL SET PAPERWIDTH=%ld\r\n", std::lround(context_.physicalPageWidth() * 720.0)));
    writer_.write(fmt::sprintf("@PJL SET PAPERLENGTH=%ld\r\n", std::lround(context_.physicalPageHeight() * 720.0)));
  }
  writer_.write("@PJL ENTER LANGUAGE=PCL\r\n");
  writer_.escape("E");
  // Sets the unit of measure to the print resolution.
  writer_.escape(fmt::sprintf("&u%dD", geometry_.resolution));
  // Page size, tray, portrait, no top margin: the page origin is the top edge.
  writer_.escape(fmt::sprintf("&l%da%dh0o0E", paper.pclCode, pclSource(context_.mediaSource())));
}

void Job::startRaster() {
  rasterOpen_ = true;
  // Blank rows held back on an earlier page must not carry into this raster.
  pendingBlankRows_ = 0;
  method_ = -1;  // the first row names its method
  writer_.escape(fmt::sprintf("*t%dR", geometry_.resolution));
  if (color_) {
    // Colour rasters first declare their pixel format with the six bytes of kRgbImageData.
    writer_.escape("*v6W");
    writer_.write(kRgbImageData, sizeof kRgbImageData);
  }
  // The raster starts at the page origin, which startJob put at the top edge.
  writer_.escape("*p0x0Y");
  writer_.escape(fmt::sprintf("*r%us%ut1A", geometry_.logicalWidth, geometry_.rasterHeight));
}

void Job::endRaster() {
  // Drains the encoder so every row reaches writeRow before the end command.
  encoder_->finishRaster();
  // Rows left blank at the foot of the page need no bytes at all.
  writer_.escape(color_ ? "*rC" : "*rB");
  rasterOpen_ = false;
  pendingBlankRows_ = 0;
}

const uint8_t* Job::logicalPixels(const uint8_t* rgb) {
  // Unscaled rows are used in place, skipping the columns left of the logical page.
  if (!geometry_.scaled) return rgb + size_t{geometry_.logicalOffset} * 3;
  const auto* offsets = reinterpret_cast<const uint32_t*>(columns_.data());
  uint8_t* gathered = gather_.data();
  for (uint32_t i = 0; i < geometry_.logicalWidth; ++i, gathered += 3) {
    const uint8_t* pixel = rgb + offsets[i];
    gathered[0] = pixel[0];
    gathered[1] = pixel[1];
    gathered[2] = pixel[2];
  }
  return gather_.data();
}

void Job::writeRow(const BandEncoder::Row& row) {
  // Blank rows are only counted; the next non-blank row skips them all with one command.
  if (row.blank) {
    ++pendingBlankRows_;
    return;
  }
  // Skipping rows also clears the printer's seed row, as the encoder knew.
  if (pendingBlankRows_ > 0) writer_.escape(fmt::sprintf("*b%uY", pendingBlankRows_));
  pendingBlankRows_ = 0;
  // choose counts the cost of a switch. With method_ at -1 after startRaster both sizes carry that
  // cost, so the first row always names its method.
  const int method = RowCompressor::choose(row.packBitsSize, row.deltaRowSize, method_);
  const bool packBits = method == kPclPackBits;
  const uint32_t size = packBits ? row.packBitsSize : row.deltaRowSize;
  // Only a change of method adds the m parameter; otherwise the command carries just the row's
  // size.
  writer_.escape(method == method_ ? fmt::sprintf("*b%uW", size) : fmt::sprintf("*b%dm%uW", method, size));
  writer_.write(packBits ? row.packBits : row.deltaRow, size);
  method_ = method;
}

}  // namespace quorlane::apdk
