#pragma once
// A print job of the kit: takes RGB rows and page breaks and writes PCL 5
// raster to the host. Monochrome devices (and grey mode) get one bit per
// pixel through the halftone screen, colour devices 24-bit RGB rows. The job
// is framed by the universal exit and PJL; destroying the job ends it.

#include <cstdint>
#include <optional>

#include "platform/kits/hp/Halftone.h"
#include "platform/kits/hp/PageGeometry.h"
#include "platform/kits/hp/PclWriter.h"
#include "platform/kits/hp/RowCompressor.h"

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
  std::optional<RowCompressor> compressor_;
  ServiceMemory row_;      // the packed or gathered row on its way to the compressor
  ServiceMemory gather_;   // input pixels picked for a scaled row
  bool jobStarted_ = false;
  bool rasterOpen_ = false;
  uint64_t inputRow_ = 0;  // rows of this page so far
  uint32_t pendingBlankRows_ = 0;
  int method_ = 0;         // the compression method the printer is set to

  DriverError failure() const;
  void startJob();
  void startRaster();
  void endRaster();
  void writeRow(uint64_t outputRow, const uint8_t* rgb);
  bool isBlank(const uint8_t* row) const;
};

}  // namespace quorlane::apdk
