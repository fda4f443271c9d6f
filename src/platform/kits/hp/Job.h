#pragma once
// A print job of the kit: takes RGB rows and page breaks and writes PCL 5
// raster to the host. Monochrome devices (and grey mode) get one bit per
// pixel through the halftone screen, colour devices 24-bit RGB rows. The job
// is framed by the universal exit and PJL; destroying the job ends it. Rows
// are encoded in bands on several threads (BandEncoder), into the bytes a
// row at a time would give.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/kits/hp/BandEncoder.h"
#include "platform/kits/hp/Halftone.h"
#include "platform/kits/hp/PageGeometry.h"
#include "platform/kits/hp/PclWriter.h"

namespace quorlane::apdk {

class PrintContext;

class Job {
 public:
  // Takes the context's device, paper, mode and tray as they are now.
  explicit Job(PrintContext& context);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  DriverError constructorStatus() const { return status_; }
  const PageGeometry& geometry() const { return geometry_; }

  // One row of the page, top row first: inputPixelsPerRow pixels of red,
  // green and blue.
  DriverError sendRasters(const uint8_t* rgb);
  // Ends the current page; the next rows start a new one.
  DriverError newPage();

 private:
  PrintContext& context_;
  DriverError status_ = kNoError;
  PageGeometry geometry_;
  bool color_ = false;
  uint32_t rowBytes_ = 0;
  PclWriter writer_;
  std::optional<Halftone> halftone_;
  std::unique_ptr<BandEncoder> encoder_;
  ServiceMemory gather_;   // input pixels picked for a scaled row
  ServiceMemory columns_;  // scaled rows: byte offset in the input row of each raster column
  bool jobStarted_ = false;
  bool rasterOpen_ = false;
  uint64_t inputRow_ = 0;  // rows of this page so far
  uint32_t pendingBlankRows_ = 0;
  int method_ = 0;         // the compression method the printer is set to

  DriverError failure() const;
  void startJob();
  void startRaster();
  void endRaster();
  // The raster columns of an input row, picked once for every output row it covers.
  const uint8_t* logicalPixels(const uint8_t* rgb);
  // Sends one encoded raster row, or holds a blank one back.
  void writeRow(const BandEncoder::Row& row);
};

}  // namespace quorlane::apdk
