#pragma once
// The codes callers pass to the ESC/P-R raster kit and the statuses it
// answers. Callers store some of these numbers (media-size ids in printer
// records), so their values never change.

#include <cstdint>

namespace quorlane::escpr {

// Status of a kit call: 0 fine, anything else the reason it failed.
using Status = int32_t;
inline constexpr Status kOk = 0;
inline constexpr Status kMemoryError = 1;        // a host allocation failed or a band buffer is missing
inline constexpr Status kBadParameter = 2;       // a code or size the kit does not know
inline constexpr Status kMediaSizeUnknown = 3;   // no size for the media at this resolution
inline constexpr Status kWrongState = 4;         // an operation out of the job's order
inline constexpr Status kNoPrinter = 5;          // no printer attached, or a protocol the kit does not speak
inline constexpr Status kNoOutput = 6;           // the job attributes carry no output function
inline constexpr Status kHostFunctionMissing = 7;

// Input resolutions of the job attributes, one bit each.
inline constexpr uint8_t kResolution360 = 0x01;
inline constexpr uint8_t kResolution720 = 0x02;
inline constexpr uint8_t kResolution300 = 0x08;

// Layouts: the printable area inside the margins, or the whole sheet and a
// little beyond it so that no white edge is left.
inline constexpr int32_t kLayoutBordered = 1;
inline constexpr int32_t kLayoutBorderless = 2;

inline constexpr int32_t kQualityDraft = 1;
inline constexpr int32_t kQualityNormal = 2;
inline constexpr int32_t kQualityHigh = 4;

// Print head passes: the printer's own choice, both ways, or one way only
// (slower, for the finest lines).
inline constexpr int32_t kDirectionDefault = 0;
inline constexpr int32_t kDirectionBidirectional = 1;
inline constexpr int32_t kDirectionUnidirectional = 2;

// Paper source: whichever tray the printer picks.
inline constexpr int32_t kPaperSourceAuto = 128;

// The one printer protocol the kit speaks: its bytes go to the host's output
// function, which forwards them over a connection of the host's choosing.
inline constexpr int32_t kProtocolHostOutput = 64;

}  // namespace quorlane::escpr
