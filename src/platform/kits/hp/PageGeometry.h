#pragma once
// Where the rows of a job land on the printer's page. The rows cover the
// paper's full width at some resolution; the printer prints at 300 dpi for
// the draft qualities, at 600 for Best and Highres Photo, otherwise at the one
// nearer the rows' own, and can only address its logical page, which starts a quarter inch (6 mm on
// metric papers) in from the left edge and spans the full length. Rows are
// scaled to the print resolution when theirs differs, then cut to the logical
// page, so every pixel lands where it was drawn.

#include <cstdint>

#include "platform/kits/hp/Codes.h"

namespace quorlane::apdk {

class PrintContext;

struct PageGeometry {
  int resolution = 0;           // dots per inch of the printed raster
  uint32_t inputWidth = 0;      // pixels per row the job is given
  uint32_t outputWidth = 0;     // pixels across the whole paper at `resolution`
  uint32_t logicalOffset = 0;   // first page column the printer can address
  uint32_t logicalWidth = 0;    // raster width: page columns on the logical page
  uint32_t rasterHeight = 0;    // rows of the paper at `resolution`
  bool scaled = false;          // input and print resolution differ

  // kBadPaperSize when the paper has no size or the device cannot take it.
  static DriverError compute(const PrintContext& context, PageGeometry& geometry);

  // The first output row that input row `row` covers; input row r covers the
  // output rows firstOutputRow(r) .. firstOutputRow(r + 1) - 1.
  uint64_t firstOutputRow(uint64_t row) const {
    return scaled ? (row * outputWidth + inputWidth - 1) / inputWidth : row;
  }
  // The input column shown at page column `column`.
  uint32_t inputColumn(uint32_t column) const {
    return scaled ? static_cast<uint32_t>(uint64_t{column} * inputWidth / outputWidth) : column;
  }
};

}  // namespace quorlane::apdk
