#pragma once
// Turns the rows of a raster into both PCL encodings on several threads. Rows
// are collected in bands; a full band is split into runs of rows that helper
// threads pack (halftone for one-bit rows) and compress while the caller
// collects the next band. The helpers are shared by every encoder of the
// process, so a job per page starts no threads. Each run starts from the row
// before it, packed again, so runs need nothing of each other, and every row
// is encoded against the very seed row the printer will hold. The caller's
// sink gets the rows in page order, on the caller's thread, so the bytes are
// those of a row at a time; the process's CPU affinity sets how many runs a
// band has.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kits/hp/ServiceMemory.h"

namespace quorlane {
class WorkerPool;
}

namespace quorlane::apdk {

class Halftone;

class BandEncoder {
 public:
  struct Row {
    bool blank;  // no toner or ink: nothing to send
    const uint8_t* packBits;
    uint32_t packBitsSize;
    const uint8_t* deltaRow;  // against the previous row, or zeros after a blank row or at the top
    uint32_t deltaRowSize;
  };
  using Sink = std::function<void(const Row&)>;

  // Rows of `width` pixels (3 bytes each) starting at page column `x`;
  // `rowBytes` is the raster row: packed bits with a halftone, else the RGB
  // bytes themselves.
  BandEncoder(SystemServices& services, const Halftone* halftone, uint32_t width, uint32_t x, uint32_t rowBytes,
              Sink sink);
  ~BandEncoder();
  BandEncoder(const BandEncoder&) = delete;
  BandEncoder& operator=(const BandEncoder&) = delete;
  bool valid() const;

  // Takes a copy of the row printed as page row `y`.
  void add(const uint8_t* pixels, uint32_t y);
  // Hands every row taken to the sink; the next row starts a new raster.
  void finishRaster();

 private:
  // Every band costs a few thread hand-overs; a band of a hundred-odd rows
  // makes them rare beside the work and stays small at 600 dpi.
  static constexpr uint32_t kBandRows = 128;
  static constexpr uint32_t kMaxHelpers = 4;

  // The runs of one band, taken by whichever thread comes first. Helpers
  // hold it past the encoder's end: one that comes late finds every run
  // taken and touches nothing else.
  struct Runs {
    std::atomic<uint32_t> next{0};
    uint32_t count = 0;
  };

  struct Band {
    ServiceMemory pixels;     // kBandRows + 1 rows: the row before the band first
    ServiceMemory packed;     // the same rows packed
    ServiceMemory seeds;      // per run: the row before it, packed by the run
    ServiceMemory packBits;   // kBandRows encodings of each kind
    ServiceMemory deltaRows;
    std::vector<uint32_t> ys;  // page row of each, the row before first
    std::vector<Row> rows;
    bool hasPrevious = false;
    uint32_t count = 0;
    std::shared_ptr<Runs> runs;  // of the band being encoded; null when encoded in place
    uint32_t runsLeft = 0;       // under the encoder's lock
  };

  const Halftone* halftone_;
  uint32_t width_, x_, rowBytes_, pixelBytes_, worstCase_;
  Sink sink_;
  Band bands_[2];
  int filling_ = 0;
  bool inFlight_ = false;  // the other band is being encoded or waits for the sink
  ServiceMemory zeros_;

  std::mutex mutex_;
  std::condition_variable changed_;

  uint8_t* pixelRow(Band& band, uint32_t slot) const { return band.pixels.data() + size_t(slot) * pixelBytes_; }
  uint8_t* packedRow(Band& band, uint32_t slot) const { return band.packed.data() + size_t(slot) * rowBytes_; }
  void pack(Band& band, uint32_t slot) const;
  static uint32_t helperCount();
  static WorkerPool& helpers();
  // Packs and encodes band rows [first, end) as run number `run`.
  void encodeRun(Band& band, uint32_t run, uint32_t first, uint32_t end);
  void submit(Band& band);
  // Encodes the band's runs nobody has taken yet, then waits for the rest.
  void finishRuns(Band& band);
  void drain(Band& band);
  // Encodes runs of the band until none is left to take.
  void takeRuns(Band& band, Runs& runs);
};

}  // namespace quorlane::apdk
