#include "platform/kits/hp/Job.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kits/hp/PrintContext.h"

namespace quorlane::apdk {

namespace {

// Paper-source parameter of the printer for a kit tray.
int pclSource(MediaSource source) {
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
  rowBytes_ = color_ ? geometry_.logicalWidth * 3 : (geometry_.logicalWidth + 7) / 8;
  compressor_.emplace(services, rowBytes_);
  row_ = ServiceMemory(services, rowBytes_);
  if (geometry_.scaled) gather_ = ServiceMemory(services, geometry_.logicalWidth * 3);
  if (!color_) halftone_.emplace(services);
  if (!writer_.valid() || !compressor_->valid() || !row_ || (geometry_.scaled && !gather_)) status_ = kSystemError;
}

Job::~Job() {
  if (!jobStarted_) return;
  if (rasterOpen_) endRaster();
  writer_.escape("E");
  writer_.escape("%-12345X");
  writer_.flush();
  context_.services().displayPrinterStatus(kStatusIdle);
}

DriverError Job::failure() const {
  if (status_ > 0) return status_;
  return writer_.failed() ? kIoError : kNoError;
}

DriverError Job::sendRasters(const uint8_t* rgb) {
  if (const DriverError error = failure()) return error;
  if (!rgb) return kBadArgument;
  if (!jobStarted_) startJob();
  if (!rasterOpen_) startRaster();
  const uint64_t end = std::min<uint64_t>(geometry_.firstOutputRow(inputRow_ + 1), geometry_.rasterHeight);
  for (uint64_t row = geometry_.firstOutputRow(inputRow_); row < end; ++row) writeRow(row, rgb);
  ++inputRow_;
  return failure();
}

DriverError Job::newPage() {
  if (const DriverError error = failure()) return error;
  if (!jobStarted_) startJob();
  if (rasterOpen_) endRaster();
  writer_.write("\f");
  writer_.flush();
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
  writer_.escape(fmt::sprintf("&u%dD", geometry_.resolution));
  // Page size, tray, portrait, no top margin: the page origin is the top edge.
  writer_.escape(fmt::sprintf("&l%da%dh0o0E", paper.pclCode, pclSource(context_.mediaSource())));
}

void Job::startRaster() {
  rasterOpen_ = true;
  pendingBlankRows_ = 0;
  method_ = -1;  // the first row names its method
  compressor_->clearSeed();
  writer_.escape(fmt::sprintf("*t%dR", geometry_.resolution));
  if (color_) {
    writer_.escape("*v6W");
    writer_.write(kRgbImageData, sizeof kRgbImageData);
  }
  writer_.escape("*p0x0Y");
  writer_.escape(fmt::sprintf("*r%us%ut1A", geometry_.logicalWidth, geometry_.rasterHeight));
}

void Job::endRaster() {
  // Rows left blank at the foot of the page need no bytes at all.
  writer_.escape(color_ ? "*rC" : "*rB");
  rasterOpen_ = false;
  pendingBlankRows_ = 0;
}

void Job::writeRow(uint64_t outputRow, const uint8_t* rgb) {
  const uint8_t* pixels = rgb + size_t{geometry_.logicalOffset} * 3;
  if (geometry_.scaled) {
    uint8_t* gathered = gather_.data();
    for (uint32_t i = 0; i < geometry_.logicalWidth; ++i, gathered += 3) {
      std::memcpy(gathered, rgb + size_t{geometry_.inputColumn(geometry_.logicalOffset + i)} * 3, 3);
    }
    pixels = gather_.data();
  }
  const uint8_t* row = pixels;
  if (!color_) {
    halftone_->packRow(pixels, geometry_.logicalWidth, geometry_.logicalOffset, static_cast<uint32_t>(outputRow),
                       row_.data());
    row = row_.data();
  }
  if (isBlank(row)) {
    ++pendingBlankRows_;
    return;
  }
  if (pendingBlankRows_ > 0) {
    // Skipping rows also clears the printer's seed row.
    writer_.escape(fmt::sprintf("*b%uY", pendingBlankRows_));
    compressor_->clearSeed();
    pendingBlankRows_ = 0;
  }
  const RowCompressor::Encoded encoded = compressor_->compress(row, method_);
  writer_.escape(encoded.method == method_ ? fmt::sprintf("*b%uW", encoded.size)
                                           : fmt::sprintf("*b%dm%uW", encoded.method, encoded.size));
  writer_.write(encoded.data, encoded.size);
  method_ = encoded.method;
}

bool Job::isBlank(const uint8_t* row) const {
  // White is no bits in a one-bit row and full intensity in an RGB row.
  const uint8_t white = color_ ? 0xff : 0x00;
  if (row[0] != white) return false;
  return std::memcmp(row, row + 1, rowBytes_ - 1) == 0;
}

}  // namespace quorlane::apdk
