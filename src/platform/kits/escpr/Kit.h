#pragma once
// The ESC/P-R raster kit: turns RGB rows into the printer language of Epson
// inkjets, one job at a time. The host runs a job as
//   initialize, setupJobAttributes, setBandBuffers, allocatePageBuffers,
//   attachPrinter, startJob, { startPage, printBand per row, endPage },
//   endJob
// and receives every byte through the job attributes' output function. White
// rows are skipped and white edges trimmed; the rest goes out run-length
// compressed (CommandWriter.h lists the stream).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/kits/escpr/Codes.h"
#include "platform/kits/escpr/CommandWriter.h"
#include "platform/kits/escpr/HostFunctions.h"
#include "platform/kits/escpr/JobAttributes.h"

namespace quorlane::escpr {

class Kit {
 public:
  static constexpr int32_t kBytesPerPixel = 3;
  // What the two band buffers need beyond one raster row: the band's slack
  // and the room compression may grow a row by.
  static constexpr size_t kBandSlack = 17;
  static constexpr size_t kPackedSlack = 256;

  Kit() = default;
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  // Forgets any earlier job (releasing its buffers) and takes the host's
  // functions for the next one.
  Status initialize(const HostFunctions& functions);
  // Checks and takes the job's settings; afterwards the raster size is known.
  Status setupJobAttributes(const JobAttributes& attributes);
  // The raster the job prints, in pixels, and the bytes of one input pixel.
  int32_t rasterWidth() const { return rasterWidth_; }
  int32_t rasterHeight() const { return rasterHeight_; }
  int32_t bytesPerPixel() const { return kBytesPerPixel; }
  // Takes two buffers from the host's allocate function (none with size 0
  // when it had no memory); the kit releases them when the job is over.
  void setBandBuffers(uint8_t* band, size_t bandSize, uint8_t* packed, size_t packedSize);
  // Fails unless both band buffers hold a row of this job's raster.
  Status allocatePageBuffers();
  Status attachPrinter(int32_t protocol);
  Status startJob();
  Status startPage();
  // Prints up to `*lineCount` rows of `rowBytes` bytes each, stopping at the
  // raster's last row; `*lineCount` becomes the number of rows taken.
  Status printBand(const uint8_t* rows, uint32_t rowBytes, uint32_t* lineCount);
  Status endPage(bool morePages = false);
  // Ends the job, also with a page still open (the printer ejects it as far
  // as it got).
  Status endJob();

  // Rows of the current page so far, printed or skipped as white.
  int32_t bandCount() const { return bandCount_; }

 private:
  enum class State { Idle, Configured, Ready, JobStarted, PageOpen };

  class HostLock;

  HostFunctions functions_;
  JobAttributes attributes_;
  std::optional<CommandWriter> writer_;
  State state_ = State::Idle;
  bool printerAttached_ = false;
  bool buffersReady_ = false;
  int32_t rasterWidth_ = 0, rasterHeight_ = 0;
  int32_t paperWidth_ = 0, paperHeight_ = 0;
  int32_t topMargin_ = 0, leftMargin_ = 0;
  int32_t bandCount_ = 0;
  uint8_t* band_ = nullptr;
  size_t bandSize_ = 0;
  uint8_t* packed_ = nullptr;
  size_t packedSize_ = 0;

  Status measureMedia();
  void writeJobSettings();
  void printRow(const uint8_t* row);
  void releaseBuffers();
};

}  // namespace quorlane::escpr
