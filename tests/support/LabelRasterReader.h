#pragma once
// Reads the raster command stream of the label and mobile printers as such a
// printer does and rebuilds each printed page as its rows of dots. Anything it
// does not understand is an error, so tests catch stray bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace quorlane::test {

struct LabelPage {
  uint8_t validFlags = 0;
  uint8_t mediaType = 0;  // 0x0A roll, 0x0B cut
  int widthMm = 0;
  int lengthMm = 0;
  uint32_t announcedLines = 0;  // "ESC i z"
  int autoCut = -1;             // "ESC i M"
  int expanded = -1;            // "ESC i K"
  int margin = -1;              // "ESC i d"
  std::vector<std::vector<uint8_t>> rows;  // each rowBytes bytes, a set bit a dot
};

struct LabelJob {
  int invalidateBytes = 0;
  int initialisations = 0;
  bool rasterMode = false;
  int statusRequests = 0;
  std::vector<LabelPage> pages;
  bool endedWithEndOfJob = false;
  std::string error;  // empty when the whole stream read cleanly
};

// `rowBytes` is the head's width in bytes; `oneByteLength` is the QL form of
// the row command ("g 0x00 n"), else "g n1 n2".
LabelJob readLabelJob(const std::vector<uint8_t>& bytes, size_t rowBytes, bool oneByteLength);

}  // namespace quorlane::test
