#pragma once
// Reads back the pages a Star printer was sent, in either of the two
// forms its command builder writes: raster mode (ESC * r A, lines 'b' with
// a length or feeds ESC * r Y nnn NUL, ESC * r B, cut ESC d n) and the
// mobile printers' bands (ESC X 4 with the line length and 24 rows, ESC X 2,
// form feed, cut GS V). A page ends at its cut. Gives every page's height
// in dot lines (a band counts its 24 rows) and its inked dots, or the first
// bytes it cannot read.

#include <cstdint>
#include <string>
#include <vector>

namespace quorlane::test {

struct StarPage {
  int64_t lines = 0;
  int64_t inked = 0;
};

struct StarRaster {
  std::vector<StarPage> pages;
  std::string error;
};

inline StarRaster readStarRaster(const std::vector<uint8_t>& data) {
  StarRaster out;
  size_t at = 0;
  bool open = false;
  auto has = [&](std::initializer_list<uint8_t> bytes) {
    if (at + bytes.size() > data.size()) return false;
    size_t i = at;
    for (uint8_t b : bytes) {
      if (data[i++] != b) return false;
    }
    at = i;
    return true;
  };
  auto page = [&]() -> StarPage& {
    if (!open) out.pages.emplace_back();
    open = true;
    return out.pages.back();
  };
  auto ink = [&](size_t n) {
    int64_t dots = 0;
    for (size_t i = 0; i < n; ++i) dots += __builtin_popcount(data[at + i]);
    at += n;
    return dots;
  };
  while (at < data.size()) {
    if (has({0x1B, 0x40}) || has({0x1B, 0x2A, 0x72, 0x41}) || has({0x1B, 0x2A, 0x72, 0x42}) ||
        has({0x1B, 0x58, 0x32, 0x18}) || has({0x0C})) {
      continue;
    }
    if (has({0x1B, 0x64}) || has({0x1D, 0x56, 0x41}) || has({0x1D, 0x56, 0x42})) {
      ++at;  // the cut's argument
      open = false;
      continue;
    }
    if (has({0x1B, 0x2A, 0x72, 0x59})) {
      int64_t count = 0;
      while (at < data.size() && data[at] != 0) count = count * 10 + (data[at++] - '0');
      ++at;
      page().lines += count;
      continue;
    }
    if (has({0x1B, 0x58, 0x34}) && at + 2 <= data.size()) {
      const size_t length = data[at], rows = data[at + 1];
      at += 2;
      if (at + length * rows > data.size()) return {out.pages, "cut short"};
      auto& band = page();
      band.lines += int64_t(rows);
      band.inked += ink(length * rows);
      continue;
    }
    if (data[at] == 'b' && at + 3 <= data.size()) {
      const size_t n = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
      at += 3;
      if (at + n > data.size()) return {out.pages, "cut short"};
      auto& line = page();
      ++line.lines;
      line.inked += ink(n);
      continue;
    }
    out.error = "unknown bytes at " + std::to_string(at) + ":";
    for (size_t i = at; i < data.size() && i < at + 8; ++i) out.error += " " + std::to_string(data[i]);
    return out;
  }
  return out;
}

}  // namespace quorlane::test
