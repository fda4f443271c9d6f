#pragma once
// The codes callers pass to the PCL raster kit and the statuses it answers.
// Callers store these numbers (paper and tray identifiers in printer records),
// so their values never change.

#include <cstdint>

namespace quorlane::apdk {

// Status of a kit call: 0 fine, above 0 an error, below 0 a warning the call
// got past.
using DriverError = int32_t;
inline constexpr DriverError kNoError = 0;
inline constexpr DriverError kSystemError = 0x01;         // a host service failed (memory, output)
inline constexpr DriverError kBadArgument = 0x02;         // a code or size the kit does not know
inline constexpr DriverError kUnsupportedPrinter = 0x03;  // no device answers to the name
inline constexpr DriverError kNoDeviceSelected = 0x04;
inline constexpr DriverError kBadPaperSize = 0x05;        // the paper has no usable size for a job
inline constexpr DriverError kJobFinished = 0x06;         // a call after the job stopped on an error
inline constexpr DriverError kIoError = 0x20;             // the host did not take the bytes
inline constexpr DriverError kColorNotAvailable = -0x01;  // colour asked of a monochrome device
inline constexpr DriverError kIllegalPaperSize = -0x08;   // the device cannot take this paper

using PaperSize = int32_t;
inline constexpr PaperSize kLetter = 0;
inline constexpr PaperSize kA4 = 1;
inline constexpr PaperSize kLegal = 2;
inline constexpr PaperSize kPhoto = 3;
inline constexpr PaperSize kA6 = 4;
inline constexpr PaperSize kB4 = 6;
inline constexpr PaperSize kB5 = 7;
inline constexpr PaperSize kOufukuHagaki = 8;
inline constexpr PaperSize kHagaki = 9;
inline constexpr PaperSize kA6WithTearOffTab = 10;
inline constexpr PaperSize kA3 = 11;
inline constexpr PaperSize kA5 = 12;
inline constexpr PaperSize kLedger = 13;
inline constexpr PaperSize kSuperB = 14;
inline constexpr PaperSize kExecutive = 15;
inline constexpr PaperSize kFlsa = 16;
inline constexpr PaperSize kCustomSize = 17;
inline constexpr PaperSize kEnvelopeNo10 = 18;
inline constexpr PaperSize kEnvelopeA2 = 19;
inline constexpr PaperSize kEnvelopeC6 = 20;
inline constexpr PaperSize kEnvelopeDL = 21;
inline constexpr PaperSize kJapaneseEnvelope3 = 22;
inline constexpr PaperSize kJapaneseEnvelope4 = 23;
inline constexpr PaperSize kPhoto5x7 = 24;
inline constexpr PaperSize kCd3Inch = 25;
inline constexpr PaperSize kCd5Inch = 26;
inline constexpr PaperSize kPhoto4x8 = 27;
inline constexpr PaperSize kPhoto4x12 = 28;
inline constexpr PaperSize kJapaneseCard = 29;

using Quality = int32_t;
inline constexpr Quality kQualityNormal = 0;
inline constexpr Quality kQualityDraft = 1;
inline constexpr Quality kQualityBest = 2;
inline constexpr Quality kQualityHighresPhoto = 3;
inline constexpr Quality kQualityFastDraft = 4;
inline constexpr Quality kQualityAuto = 5;
inline constexpr Quality kQualityFast = 6;

using MediaType = int32_t;
inline constexpr MediaType kMediaPlain = 0;

using MediaSource = int32_t;
inline constexpr MediaSource kSourceUpper = 1;
inline constexpr MediaSource kSourceManual = 2;
inline constexpr MediaSource kSourceEnvelope = 3;
inline constexpr MediaSource kSourceLower = 4;
inline constexpr MediaSource kSourceLargeCapacity = 5;
inline constexpr MediaSource kSourcePhoto = 6;
inline constexpr MediaSource kSourceAuto = 7;
inline constexpr MediaSource kSourceCdDvd = 14;

using ColorMode = int32_t;
inline constexpr ColorMode kColorGrey = 1;
inline constexpr ColorMode kColorRgb = 2;

}  // namespace quorlane::apdk
