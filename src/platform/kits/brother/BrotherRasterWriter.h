#pragma once
// The raster command language of the label and mobile printers: a job of one
// page image printed `copies` times, rows compressed with PackBits.

#include <cstdint>
#include <vector>

#include "platform/kits/brother/BrotherBitmap.h"
#include "platform/kits/brother/BrotherModels.h"

namespace quorlane::brother {

namespace command {
inline constexpr int kInvalidateBytes = 200;  // zero bytes that end any command left half-sent
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kFormFeed = 0x0C;  // end of a page, more follow
inline constexpr uint8_t kEndOfJob = 0x1A;  // end of the last page
inline constexpr uint8_t kBlankRow = 'Z';
inline constexpr uint8_t kRow = 'g';
inline constexpr uint8_t kCompression = 'M';
inline constexpr uint8_t kPackBits = 0x02;
// "ESC i z" validity flags and media types.
inline constexpr uint8_t kValidMediaType = 0x02, kValidWidth = 0x04, kValidLength = 0x08, kValidQuality = 0x80;
inline constexpr uint8_t kContinuousMedia = 0x0A, kCutMedia = 0x0B;
inline constexpr uint8_t kAutoCut = 0x40;     // "ESC i M"
inline constexpr uint8_t kCutAtEnd = 0x08;    // "ESC i K"
inline constexpr int kRollFeedDots = 35;      // "ESC i d": blank feed around a label cut from a roll
}  // namespace command

// "ESC i S": the printer answers with a status block.
inline constexpr uint8_t kStatusRequest[] = {command::kEscape, 'i', 'S'};
// The status request of an idle printer: invalidate, initialise, "ESC i S".
std::vector<uint8_t> statusRequest();

// The whole job: invalidate, initialise, raster mode, then per copy the print
// information, modes, margin, compression and rows, a form feed between copies
// and Control-Z after the last.
std::vector<uint8_t> rasterJob(const BrotherBitmap& page, const BrotherModel& model, const BrotherMedia& media,
                               int copies);

}  // namespace quorlane::brother
