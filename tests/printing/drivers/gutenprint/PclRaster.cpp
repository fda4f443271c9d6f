/*
 * Decodes the monochrome raster part of a PCL 5 stream into PclRasterPage bitmaps for tests.
 * readPclRaster walks the bytes, treats form feed and ESC E as page ends, and splits each
 * parameterized escape into value-letter pairs; only the ESC * groups t, r and b change state.
 * Resolution and compression carry across pages. Each raster start resets a seed row as wide as
 * the page in bytes, and every decoded row is padded or cut to that width and then becomes the
 * seed for the next delta row. Malformed data sets result.error: some faults return at once,
 * others let decoding go on.
 */
#include "PclRaster.h"

#include <cctype>
#include <cstdlib>

namespace quorlane::test {
namespace {

// PackBits: a count byte n from 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the next
// byte 1 − n times, and -128 does nothing. For example FE AA gives AA AA AA, because 1 − (−2) = 3.
std::vector<uint8_t> unpackBits(const std::string& data, std::optional<std::string>& error) {
  std::vector<uint8_t> row;
  for (size_t i = 0; i < data.size();) {
    int n = static_cast<int8_t>(data[i++]);
    if (n >= 0) {
      // A short literal run records the error but still copies whatever bytes remain.
      if (i + n + 1 > data.size()) error = "literal run past the end of a row";
      for (int k = 0; k <= n && i < data.size(); ++k) row.push_back(static_cast<uint8_t>(data[i++]));
    } else if (n != -128) {
      if (i >= data.size()) {
        error = "repeat run without its byte";
        break;
      }
      row.insert(row.end(), 1 - n, static_cast<uint8_t>(data[i++]));
    }
  }
  return row;
}

// Delta row: each command byte holds the count of bytes to replace (top three
// bits, plus one) and the offset from the last replaced byte (low five bits,
// extended by following bytes while they are 255).
std::vector<uint8_t> applyDelta(const std::string& data, std::vector<uint8_t> seed, std::optional<std::string>& error) {
  size_t position = 0;
  for (size_t i = 0; i < data.size();) {
    uint8_t command = static_cast<uint8_t>(data[i++]);
    // For example command 0x45 gives count (0x45 >> 5) + 1 = 3 and offset 0x45 & 0x1F = 5: three
    // bytes are written starting five past where the previous run ended.
    int count = (command >> 5) + 1;
    size_t offset = command & 0x1F;
    // An offset of 31 adds following bytes up to and including the first one below 255; 31, 255,
    // 10 gives 296.
    if (offset == 31) {
      while (i < data.size()) {
        uint8_t more = static_cast<uint8_t>(data[i++]);
        offset += more;
        if (more != 255) break;
      }
    }
    position += offset;
    for (int k = 0; k < count; ++k) {
      if (i >= data.size()) {
        error = "delta run past the end of a row";
        // A truncated run returns the partly updated seed, so bytes already replaced stay in the
        // row.
        return seed;
      }
      // Writes past the seed grow it with zeros; readPclRaster then cuts the row back to the page
      // width.
      if (position >= seed.size()) seed.resize(position + 1, 0);
      seed[position++] = static_cast<uint8_t>(data[i++]);
    }
  }
  return seed;
}

}  // namespace

bool PclRasterPage::black(int x, int y) const {
  if (y < 0 || y >= static_cast<int>(rows.size()) || x < 0) return false;
  const std::vector<uint8_t>& row = rows[y];
  size_t byte = static_cast<size_t>(x) / 8;
  // Bits run most significant first: x = 10 reads byte 1 with mask 0x80 >> 2 = 0x20. Pixels past
  // the stored rows or past a short row read as white.
  return byte < row.size() && (row[byte] & (0x80 >> (x % 8)));
}

long PclRasterPage::blackIn(int x0, int y0, int x1, int y1) const {
  long count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) count += black(x, y);
  }
  return count;
}

PclRaster readPclRaster(const std::string& s) {
  PclRaster result;
  PclRasterPage page;
  bool inPage = false;
  int compression = 0;
  int resolution = 75;
  std::vector<uint8_t> seed;
  // Pushes a page only if a raster start was seen, so form feeds and resets between pages add no
  // empty pages. It always resets the page, so width and height do not carry over.
  auto endPage = [&] {
    if (inPage) result.pages.push_back(std::move(page));
    page = PclRasterPage();
    inPage = false;
  };

  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '\f') {
      endPage();
      ++i;
      continue;
    }
    if (c != '\x1b') {
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;
    char parameterized = s[i + 1];
    if (parameterized == 'E') {  // printer reset ends any page in progress
      endPage();
      i += 2;
      continue;
    }
    // Escapes whose second byte is outside 0x21 to 0x2F are two-byte commands and are skipped
    // whole.
    if (parameterized < 0x21 || parameterized > 0x2F || i + 2 >= s.size()) {
      i += 2;
      continue;
    }
    char group = s[i + 2];
    i += 3;
    // One or more "value letter" pairs; a lower-case letter chains the next.
    for (bool more = true; more && i < s.size();) {
      size_t start = i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' ||
                              s[i] == '.')) {
        ++i;
      }
      if (i >= s.size()) break;
      long value = std::strtol(s.substr(start, i - start).c_str(), nullptr, 10);
      char letter = s[i++];
      more = std::islower(static_cast<unsigned char>(letter));
      char command = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      // Pairs outside ESC * are parsed only to step past their values.
      if (parameterized != '*') continue;

      if (group == 't' && command == 'R') {
        resolution = static_cast<int>(value);
      } else if (group == 'r' && command == 'S') {
        page.width = static_cast<int>(value);
      } else if (group == 'r' && command == 'T') {
        page.height = static_cast<int>(value);
      } else if (group == 'r' && command == 'A') {
        inPage = true;
        page.resolution = resolution;
        // The byte width rounds up: 601 pixels need (601 + 7) / 8 = 76 bytes.
        seed.assign((page.width + 7) / 8, 0);
      } else if (group == 'b' && command == 'M') {
        compression = static_cast<int>(value);
      } else if (group == 'b' && command == 'Y') {
        // A row skip adds blank rows and clears the seed, so a delta row after the gap starts from
        // white.
        for (long k = 0; k < value; ++k) page.rows.emplace_back(seed.size(), 0);
        seed.assign(seed.size(), 0);
      } else if (group == 'b' && (command == 'W' || command == 'V')) {
        if (value < 0 || i + value > s.size()) {
          result.error = "raster data past the end of the stream";
          return result;
        }
        std::string data = s.substr(i, value);
        i += value;
        std::vector<uint8_t> row;
        if (compression == 0) {
          row.assign(data.begin(), data.end());
        } else if (compression == 2) {
          row = unpackBits(data, result.error);
        } else if (compression == 3) {
          row = applyDelta(data, seed, result.error);
        } else {
          result.error = "compression " + std::to_string(compression) + " is not read";
          return result;
        }
        // Every row is brought to the seed width, so the next delta row always starts from a
        // full-width previous row.
        row.resize(seed.size(), 0);
        seed = row;
        page.rows.push_back(std::move(row));
      }
    }
  }
  // A page still open at the end of the stream is kept.
  endPage();
  return result;
}

}  // namespace quorlane::test
