#include "platform/kits/hp/BandEncoder.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/foundation/WorkerPool.h"
#include "platform/kits/hp/Halftone.h"
#include "platform/kits/hp/RowCompressor.h"

namespace quorlane::apdk {

namespace {

// The cores this process may run on, which a CPU affinity can make fewer
// than the machine has.
uint32_t usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

// Threads beside the caller: a band splits into one run of rows for each and
// one for the caller. Each run packs one row more than it sends, so a few
// long runs beat many short ones.
uint32_t BandEncoder::helperCount() { return std::min(usableCores() - 1, kMaxHelpers); }

WorkerPool& BandEncoder::helpers() {
  // Never destroyed: a helper may still hold a band's runs at exit.
  static auto* pool = new WorkerPool(kMaxHelpers);
  return *pool;
}

BandEncoder::BandEncoder(SystemServices& services, const Halftone* halftone, uint32_t width, uint32_t x,
                         uint32_t rowBytes, Sink sink)
    : halftone_(halftone),
      width_(width),
      x_(x),
      rowBytes_(rowBytes),
      pixelBytes_(width * 3),
      worstCase_(RowCompressor::worstCase(rowBytes)),
      sink_(std::move(sink)),
      zeros_(services, rowBytes) {
  if (zeros_) std::memset(zeros_.data(), 0, rowBytes_);
  for (Band& band : bands_) {
    band.pixels = ServiceMemory(services, (kBandRows + 1) * pixelBytes_);
    if (halftone_) {
      band.packed = ServiceMemory(services, (kBandRows + 1) * rowBytes_);
      band.seeds = ServiceMemory(services, (kMaxHelpers + 1) * rowBytes_);
    }
    band.packBits = ServiceMemory(services, kBandRows * worstCase_);
    band.deltaRows = ServiceMemory(services, kBandRows * worstCase_);
    band.ys.resize(kBandRows + 1);
    band.rows.resize(kBandRows);
  }
}

BandEncoder::~BandEncoder() {
  // A job torn down before its raster ended still has runs on its bands:
  // they finish before the bands go.
  for (Band& band : bands_) finishRuns(band);
}

bool BandEncoder::valid() const {
  for (const Band& band : bands_) {
    if (!band.pixels || (halftone_ && (!band.packed || !band.seeds)) || !band.packBits || !band.deltaRows) return false;
  }
  return static_cast<bool>(zeros_);
}

void BandEncoder::add(const uint8_t* pixels, uint32_t y) {
  Band& band = bands_[filling_];
  ++band.count;
  std::memcpy(pixelRow(band, band.count), pixels, pixelBytes_);
  band.ys[band.count] = y;
  if (band.count < kBandRows) return;
  Band& other = bands_[1 - filling_];
  if (inFlight_) drain(other);
  submit(band);
  inFlight_ = true;
  // The next band's first row is encoded against this band's last.
  std::memcpy(pixelRow(other, 0), pixelRow(band, band.count), pixelBytes_);
  other.ys[0] = band.ys[band.count];
  other.hasPrevious = true;
  filling_ = 1 - filling_;
}

void BandEncoder::finishRaster() {
  if (inFlight_) drain(bands_[1 - filling_]);
  inFlight_ = false;
  Band& band = bands_[filling_];
  if (band.count > 0) {
    submit(band);
    drain(band);
  }
  for (Band& each : bands_) each.hasPrevious = false;
}

void BandEncoder::pack(Band& band, uint32_t slot) const {
  if (halftone_) halftone_->packRow(pixelRow(band, slot), width_, x_, band.ys[slot], packedRow(band, slot));
}

void BandEncoder::encodeRun(Band& band, uint32_t run, uint32_t first, uint32_t end) {
  // Slot i + 1 holds band row i; slot 0 the row before the band.
  const uint8_t white = halftone_ ? 0x00 : 0xff;
  auto isBlank = [&](const uint8_t* row) {
    return row[0] == white && std::memcmp(row, row + 1, rowBytes_ - 1) == 0;
  };
  auto packed = [&](uint32_t slot) { return halftone_ ? packedRow(band, slot) : pixelRow(band, slot); };
  // The row before the run, packed again into the run's own seed row: the
  // run before packs it too, into its own slot.
  const uint8_t* previous = nullptr;
  bool previousBlank = true;
  if (first > 0 || band.hasPrevious) {
    if (halftone_) {
      uint8_t* seedRow = band.seeds.data() + size_t(run) * rowBytes_;
      halftone_->packRow(pixelRow(band, first), width_, x_, band.ys[first], seedRow);
      previous = seedRow;
    } else {
      previous = pixelRow(band, first);
    }
    previousBlank = isBlank(previous);
  }
  for (uint32_t i = first; i < end; ++i) {
    pack(band, i + 1);
    const uint8_t* row = packed(i + 1);
    Row& out = band.rows[i];
    out.blank = isBlank(row);
    if (!out.blank) {
      // The printer clears its seed row at the top and when it skips rows.
      const uint8_t* seed = previous && !previousBlank ? previous : zeros_.data();
      // A short row is filled with zeros, so trailing zeros need not go.
      uint32_t used = rowBytes_;
      while (used > 0 && row[used - 1] == 0) --used;
      uint8_t* packBits = band.packBits.data() + size_t(i) * worstCase_;
      uint8_t* deltaRow = band.deltaRows.data() + size_t(i) * worstCase_;
      out.packBits = packBits;
      out.packBitsSize = RowCompressor::packBits(row, used, packBits);
      out.deltaRow = deltaRow;
      out.deltaRowSize = RowCompressor::deltaRow(row, seed, rowBytes_, deltaRow);
    }
    previous = row;
    previousBlank = out.blank;
  }
}

void BandEncoder::submit(Band& band) {
  const uint32_t runs = std::min(helperCount() + 1, band.count);
  if (runs <= 1) {
    encodeRun(band, 0, 0, band.count);
    return;
  }
  band.runs = std::make_shared<Runs>();
  band.runs->count = runs;
  {
    std::lock_guard lock(mutex_);
    band.runsLeft = runs;
  }
  // One run stays for the caller, who takes it when it drains the band.
  for (uint32_t helper = 1; helper < runs; ++helper) {
    helpers().submit([this, &band, runs = band.runs] { takeRuns(band, *runs); });
  }
}

void BandEncoder::takeRuns(Band& band, Runs& runs) {
  // The band is touched only through a run taken here, and the encoder
  // waits for every taken run before it lets go of its bands.
  for (uint32_t run; (run = runs.next.fetch_add(1)) < runs.count;) {
    encodeRun(band, run, band.count * run / runs.count, band.count * (run + 1) / runs.count);
    std::lock_guard done(mutex_);
    if (--band.runsLeft == 0) changed_.notify_all();
  }
}

void BandEncoder::finishRuns(Band& band) {
  if (!band.runs) return;
  // The caller takes on runs no helper has started rather than idling.
  takeRuns(band, *band.runs);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return band.runsLeft == 0; });
  lock.unlock();
  band.runs.reset();
}

void BandEncoder::drain(Band& band) {
  finishRuns(band);
  for (uint32_t i = 0; i < band.count; ++i) sink_(band.rows[i]);
  band.count = 0;
}

}  // namespace quorlane::apdk
