/*
 * Builds the byte streams for the label and mobile printers. Both streams open with the same
 * preamble: zero bytes, then ESC @. rasterJob adds raster mode and then, for each copy, a block of
 * ESC i commands followed by one command per row.
 */
#include "platform/kits/brother/BrotherRasterWriter.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "platform/kits/hp/RowCompressor.h"

namespace quorlane::brother {
namespace {

void append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

void appendEscI(std::vector<uint8_t>& out, uint8_t letter, std::initializer_list<uint8_t> arguments) {
  append(out, {command::kEscape, 'i', letter});
  out.insert(out.end(), arguments);
}

void appendPreamble(std::vector<uint8_t>& out) {
  out.insert(out.end(), command::kInvalidateBytes, 0x00);
  append(out, {command::kEscape, '@'});
}

void appendRow(std::vector<uint8_t>& out, const BrotherModel& model, const uint8_t* row, uint32_t size,
               std::vector<uint8_t>& scratch) {
  // A row counts as blank only when every byte is zero; it then goes out as one kBlankRow byte
  // with no length and no data.
  bool blank = true;
  for (uint32_t i = 0; i < size && blank; ++i) blank = row[i] == 0;
  if (blank) {
    out.push_back(command::kBlankRow);
    return;
  }
  // Sized to the compressor's worst case so packBits cannot write past scratch; the vector is only
  // resized, so its memory is reused across rows and copies.
  scratch.resize(apdk::RowCompressor::worstCase(size));
  const uint32_t packed = apdk::RowCompressor::packBits(row, size, scratch.data());
  out.push_back(command::kRow);
  if (model.labelSeries) {
    // A 720-dot head packs into at most 91 bytes: one length byte after a zero.
    append(out, {0x00, uint8_t(packed)});
  } else {
    // Other models take a 16-bit little-endian length: 300 packed bytes go out as 0x2C 0x01.
    append(out, {uint8_t(packed & 0xFF), uint8_t(packed >> 8)});
  }
  out.insert(out.end(), scratch.begin(), scratch.begin() + packed);
}

}  // namespace

std::vector<uint8_t> statusRequest() {
  std::vector<uint8_t> out;
  appendPreamble(out);
  out.insert(out.end(), std::begin(kStatusRequest), std::end(kStatusRequest));
  return out;
}

std::vector<uint8_t> rasterJob(const BrotherBitmap& page, const BrotherModel& model, const BrotherMedia& media,
                               int copies) {
  std::vector<uint8_t> out;
  appendPreamble(out);
  appendEscI(out, 'a', {0x01});  // raster mode
  const uint32_t lines = uint32_t(page.height);
  std::vector<uint8_t> scratch;
  // With copies of zero or less the loop never runs, and the job holds only the preamble and the
  // raster-mode command.
  for (int copy = 0; copy < copies; ++copy) {
    const uint8_t flags = command::kValidQuality | command::kValidMediaType | command::kValidWidth |
                          (media.roll() ? 0 : command::kValidLength);
    // Print information: flags, media type, width, length capped at 255 mm, the row count as four
    // little-endian bytes, 0 for the first copy and 1 for the rest, then a zero.
    appendEscI(out, 'z',
               {flags, media.roll() ? command::kContinuousMedia : command::kCutMedia, uint8_t(media.widthMm),
                uint8_t(std::min(media.lengthMm, 255)), uint8_t(lines), uint8_t(lines >> 8), uint8_t(lines >> 16),
                uint8_t(lines >> 24), uint8_t(copy == 0 ? 0 : 1), 0x00});
    appendEscI(out, 'M', {command::kAutoCut});
    appendEscI(out, 'K', {command::kCutAtEnd});
    const int margin = media.roll() ? command::kRollFeedDots : 0;
    appendEscI(out, 'd', {uint8_t(margin), uint8_t(margin >> 8)});
    append(out, {command::kCompression, command::kPackBits});
    for (int y = 0; y < page.height; ++y) appendRow(out, model, page.row(y), uint32_t(page.rowBytes()), scratch);
    // Three copies end with two form feeds and one kEndOfJob.
    out.push_back(copy + 1 < copies ? command::kFormFeed : command::kEndOfJob);
  }
  return out;
}

}  // namespace quorlane::brother
