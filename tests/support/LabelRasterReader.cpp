/*
 * Reads a label raster job byte by byte into a LabelJob. Leading zero bytes are counted. ESC
 * commands bump job counters or set the current page's fields, and raster bytes add rows to the
 * page the last ESC i z opened. A form feed or 0x1A closes the page. Unexpected or cut-off input
 * ends the read with an error naming the byte offset, and the pages read so far are kept.
 */
#include "support/LabelRasterReader.h"

#include "support/PackBits.h"

namespace quorlane::test {

LabelJob readLabelJob(const std::vector<uint8_t>& bytes, size_t rowBytes, bool oneByteLength) {
  LabelJob job;
  size_t i = 0;
  auto fail = [&](const std::string& what) {
    job.error = what + " at byte " + std::to_string(i);
    return job;
  };
  // True when count more bytes exist from i.
  auto has = [&](size_t count) { return i + count <= bytes.size(); };
  while (i < bytes.size() && bytes[i] == 0) ++i, ++job.invalidateBytes;
  LabelPage* page = nullptr;
  bool compressed = false;
  while (i < bytes.size()) {
    const uint8_t byte = bytes[i];
    if (byte == 0x1B) {
      if (!has(2)) return fail("cut-off escape");
      if (bytes[i + 1] == '@') {
        ++job.initialisations;
        i += 2;
        continue;
      }
      if (bytes[i + 1] != 'i' || !has(3)) return fail("unknown escape");
      const uint8_t letter = bytes[i + 2];
      i += 3;
      switch (letter) {
        case 'S': ++job.statusRequests; break;
        case 'a':
          if (!has(1) || bytes[i] != 0x01) return fail("not raster mode");
          job.rasterMode = true;
          i += 1;
          break;
        case 'z': {
          if (!has(10)) return fail("cut-off print information");
          job.pages.emplace_back();
          // page points into pages but is reset to back() right after this emplace_back, the only
          // one, so growth of the vector does not leave it stale.
          page = &job.pages.back();
          // Each ESC i z resets compression, so an M sent before it does not carry into the new
          // page.
          compressed = false;
          page->validFlags = bytes[i];
          page->mediaType = bytes[i + 1];
          page->widthMm = bytes[i + 2];
          page->lengthMm = bytes[i + 3];
          // Little-endian: 10 01 00 00 gives 0x110, which is 272 lines. i += 10 also skips the two
          // bytes after these four.
          page->announcedLines = uint32_t(bytes[i + 4]) | uint32_t(bytes[i + 5]) << 8 |
                                 uint32_t(bytes[i + 6]) << 16 | uint32_t(bytes[i + 7]) << 24;
          i += 10;
          break;
        }
        case 'M':
        case 'K':
          if (!page || !has(1)) return fail("mode outside a page");
          (letter == 'M' ? page->autoCut : page->expanded) = bytes[i++];
          break;
        case 'd':
          if (!page || !has(2)) return fail("margin outside a page");
          // Little-endian as well: 23 00 gives 35.
          page->margin = bytes[i] | bytes[i + 1] << 8;
          i += 2;
          break;
        default: return fail("unknown command ESC i " + std::string(1, char(letter)));
      }
      continue;
    }
    // Only M may come before a page is opened.
    if (!page && byte != 'M') return fail("raster outside a page");
    switch (byte) {
      case 'M':
        if (!has(2) || bytes[i + 1] != 0x02) return fail("unknown compression");
        compressed = true;
        i += 2;
        break;
      case 'Z':
        page->rows.emplace_back(rowBytes, 0);
        ++i;
        break;
      case 'g': {
        if (!has(3)) return fail("cut-off row");
        if (oneByteLength && bytes[i + 1] != 0x00) return fail("row length of the wrong form");
        // In the one-byte form, 00 0C means 12. In the two-byte form, 0C 01 means 268.
        const size_t length = oneByteLength ? bytes[i + 2] : size_t(bytes[i + 1]) | size_t(bytes[i + 2]) << 8;
        i += 3;
        if (!has(length)) return fail("cut-off row data");
        std::vector<uint8_t> data(bytes.begin() + long(i), bytes.begin() + long(i + length));
        std::vector<uint8_t> row(rowBytes, 0);
        // An uncompressed row must be exactly rowBytes long. A compressed row is unpacked into a
        // zeroed row of rowBytes.
        if (!compressed) {
          if (length != rowBytes) return fail("uncompressed row of the wrong length");
          row = data;
        } else if (!unpackBits(data, row)) {
          return fail("broken PackBits row");
        }
        page->rows.push_back(std::move(row));
        i += length;
        break;
      }
      case 0x0C:
        page = nullptr;
        ++i;
        break;
      case 0x1A:
        // 0x1A also marks the job ended, but reading goes on to the last byte.
        page = nullptr;
        job.endedWithEndOfJob = true;
        ++i;
        break;
      default: return fail("unknown byte");
    }
  }
  return job;
}

}  // namespace quorlane::test
