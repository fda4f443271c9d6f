/*
 * Interprets a PCL stream one command at a time: step dispatches form feeds, universal exits with
 * their PJL lines, and escape sequences, and parameterized splits combined sequences into single
 * commands that command applies to the printer state. A page is built lazily from the current
 * size, tray and resolution when raster starts or a page is ejected. Rows are decoded against the
 * seed row and painted into the page bitmap, and eject appends the page to the document. The first
 * failure records its byte position and stops the read, and a painted page never ejected is an
 * error.
 */
#include "PclRasterReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

#include "support/PackBits.h"

namespace quorlane::test {

namespace {

struct PaperSize {
  int code;
  // Width and height are in inches; mm converts millimetres to inches.
  double width, height;  // inches
  int offsetAt300;       // logical page left offset in 300-dpi dots
};

constexpr double mm(double millimetres) { return millimetres / 25.4; }

// The LaserJet logical page: a quarter inch in on inch papers, 71 dots at 300
// dpi on metric ones.
constexpr PaperSize kSizes[] = {
    {1, 7.25, 10.5, 75},      {2, 8.5, 11, 75},           {3, 8.5, 14, 75},         {6, 11, 17, 75},
    {24, mm(105), mm(148), 71}, {25, mm(148), mm(210), 71}, {26, mm(210), mm(297), 71}, {27, mm(297), mm(420), 71},
    {45, mm(182), mm(257), 71}, {46, mm(257), mm(364), 71}, {71, mm(100), mm(148), 71}, {72, mm(200), mm(148), 71},
    {81, 4.125, 9.5, 75},     {90, mm(110), mm(220), 71},
};

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : data_(bytes) {}

  PclDocument read() {
    while (pos_ < data_.size() && doc_.error.empty()) step();
    // dirty_ is set only once paint has written a row, so an unpainted pending page is not an
    // error.
    if (doc_.error.empty() && dirty_) doc_.error = "page not ejected at end of stream";
    return std::move(doc_);
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
  PclDocument doc_;
  // Printer state.
  int pageSize_ = 2, source_ = 7, resolution_ = 75, compression_ = 0;
  int rasterWidth_ = 0, rasterHeight_ = 0;
  double customWidth_ = 0, customHeight_ = 0;  // inches, from PJL
  bool color_ = false, rasterOn_ = false, dirty_ = false;
  int cursorX_ = 0, cursorY_ = 0, rasterRow_ = 0, rasterLeft_ = 0;
  std::optional<PclPage> page_;
  std::vector<uint8_t> seed_;

  void fail(const std::string& why) {
    // Only the first failure is kept, at pos_ as it stands, which may already lie past the failing
    // command.
    if (doc_.error.empty()) doc_.error = why + " at byte " + std::to_string(pos_);
  }

  void step() {
    const uint8_t b = data_[pos_];
    if (b == 0x0c) {
      ++pos_;
      eject();
      return;
    }
    if (b != 0x1b) return fail("stray byte " + std::to_string(b));
    // The size check comes first so memcmp never reads past the data.
    if (data_.size() - pos_ >= 9 && std::memcmp(&data_[pos_], "\x1b%-12345X", 9) == 0) {
      pos_ += 9;
      universalExit();
      return;
    }
    if (pos_ + 1 >= data_.size()) return fail("truncated escape");
    const uint8_t second = data_[pos_ + 1];
    // A second byte in 0x21..0x2f is a parameter character, starting a parameterized sequence.
    if (second >= 0x21 && second <= 0x2f) return parameterized(second);
    pos_ += 2;
    // Two-character commands are recorded before checking them, so even an unknown one appears in
    // commands.
    doc_.commands.push_back(std::string(1, static_cast<char>(second)));
    if (second == 'E') return reset();
    fail("unknown two-character command");
  }

  void universalExit() {
    // Right after the nine bytes, pos_ 9 means the stream opened with them, and pos_ at the end
    // means it closed with them.
    if (pos_ == 9) doc_.opensWithUniversalExit = true;
    if (pos_ == data_.size()) doc_.closesWithUniversalExit = true;
    while (data_.size() - pos_ >= 4 && std::memcmp(&data_[pos_], "@PJL", 4) == 0) {
      const auto end = std::find(data_.begin() + static_cast<long>(pos_), data_.end(), '\n');
      if (end == data_.end()) return fail("unterminated PJL line");
      std::string line(data_.begin() + static_cast<long>(pos_), end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pos_ = static_cast<size_t>(end - data_.begin()) + 1;
      pjl(line);
    }
  }

  void pjl(const std::string& line) {
    doc_.pjl.push_back(line);
    auto decipoints = [&](const char* key) -> std::optional<double> {
      const std::string prefix = std::string("@PJL SET ") + key + "=";
      if (line.rfind(prefix, 0) != 0) return std::nullopt;
      // Decipoints to inches: 2448 gives 3.4.
      return std::stod(line.substr(prefix.size())) / 720.0;
    };
    if (auto w = decipoints("PAPERWIDTH")) customWidth_ = *w;
    if (auto h = decipoints("PAPERLENGTH")) customHeight_ = *h;
  }

  void reset() {
    ++doc_.resets;
    // ESC E ejects a painted page; resolution, raster width and height and the PJL sizes survive
    // the reset.
    if (dirty_) eject();
    pageSize_ = 2;
    source_ = 7;
    compression_ = 0;
    color_ = false;
    rasterOn_ = false;
    cursorX_ = cursorY_ = 0;
  }

  void parameterized(uint8_t parameter) {
    pos_ += 2;
    uint8_t group = 0;
    if (pos_ < data_.size() && data_[pos_] >= 0x60 && data_[pos_] <= 0x7e) group = data_[pos_++];
    // A lower-case terminator continues the same parameter and group: "&l26a0H" yields "&l26A"
    // then "&l0H".
    for (;;) {
      const size_t start = pos_;
      if (pos_ < data_.size() && (data_[pos_] == '+' || data_[pos_] == '-')) ++pos_;
      while (pos_ < data_.size() && (std::isdigit(data_[pos_]) || data_[pos_] == '.')) ++pos_;
      if (pos_ >= data_.size()) return fail("truncated command");
      const std::string text(data_.begin() + static_cast<long>(start), data_.begin() + static_cast<long>(pos_));
      // An empty value reads as 0, and stol stops at a '.', so "1.5" becomes 1.
      const long value = text.empty() ? 0 : std::stol(text);
      const uint8_t terminator = data_[pos_++];
      const bool last = terminator >= 0x40 && terminator <= 0x5e;
      if (!last && !(terminator >= 0x60 && terminator <= 0x7e)) return fail("bad command terminator");
      // Lower-case terminators are shifted to upper case so both forms key the same command.
      const char letter = static_cast<char>(last ? terminator : terminator - 0x20);
      std::string name(1, static_cast<char>(parameter));
      if (group) name += static_cast<char>(group);
      doc_.commands.push_back(name + text + letter);
      command(parameter, group, letter, value);
      if (last || !doc_.error.empty()) return;
    }
  }

  std::vector<uint8_t> take(long count) {
    // A negative count or one past the remaining bytes fails and yields no data.
    if (count < 0 || data_.size() - pos_ < static_cast<size_t>(count)) {
      fail("data runs past the end");
      return {};
    }
    std::vector<uint8_t> out(data_.begin() + static_cast<long>(pos_), data_.begin() + static_cast<long>(pos_) + count);
    pos_ += static_cast<size_t>(count);
    return out;
  }

  void command(uint8_t parameter, uint8_t group, char letter, long value) {
    const int v = static_cast<int>(value);
    // The key packs parameter, group and letter into one int, which the case labels build the same
    // way.
    switch (parameter << 16 | group << 8 | letter) {
      case '&' << 16 | 'l' << 8 | 'A': pageSize_ = v; return;
      case '&' << 16 | 'l' << 8 | 'H': source_ = v; return;
      case '&' << 16 | 'l' << 8 | 'O': if (v != 0) fail("not portrait"); return;
      case '&' << 16 | 'l' << 8 | 'E': if (v != 0) fail("top margin is not 0"); return;
      case '&' << 16 | 'u' << 8 | 'D': return;
      // Text spacing and page length do not touch raster pages.
      case '&' << 16 | 'l' << 8 | 'D': return;
      case '&' << 16 | 'k' << 8 | 'H': return;
      case '&' << 16 | 'l' << 8 | 'P': return;
      case '&' << 16 | 'l' << 8 | 'L': return;
      // Cursor moves in decipoints.
      case '&' << 16 | 'a' << 8 | 'H': cursorX_ = v * resolution_ / 720; return;
      case '&' << 16 | 'a' << 8 | 'V': cursorY_ = v * resolution_ / 720; return;
      case '*' << 16 | 't' << 8 | 'R': resolution_ = v; return;
      // Values are used as dots without conversion.
      case '*' << 16 | 'p' << 8 | 'X': cursorX_ = v; return;
      case '*' << 16 | 'p' << 8 | 'Y': cursorY_ = v; return;
      case '*' << 16 | 'r' << 8 | 'S': rasterWidth_ = v; return;
      case '*' << 16 | 'r' << 8 | 'T': rasterHeight_ = v; return;
      case '*' << 16 | 'r' << 8 | 'A': return startRaster(v);
      case '*' << 16 | 'r' << 8 | 'B': rasterOn_ = false; return;
      case '*' << 16 | 'r' << 8 | 'C': rasterOn_ = false; compression_ = 0; return;
      case '*' << 16 | 'b' << 8 | 'M': compression_ = v; return;
      case '*' << 16 | 'b' << 8 | 'Y': return skipRows(v);
      // The data bytes are consumed even when raster is off; rasterRow then fails.
      case '*' << 16 | 'b' << 8 | 'W': return rasterRow(take(value));
      case '*' << 16 | 'v' << 8 | 'W': {
        const auto cid = take(value);
        // Only this exact six-byte configuration is accepted.
        const std::vector<uint8_t> rgb{0, 3, 8, 8, 8, 8};
        if (cid != rgb) return fail("unsupported image data configuration");
        color_ = true;
        return;
      }
      default: fail("unknown command");
    }
  }

  void startRaster(int mode) {
    if (!page_) newPage();
    // newPage may fail and leave no page, so raster cannot start.
    if (!page_) return;
    if (mode != 1) return fail("raster not started at the cursor");
    if (rasterWidth_ <= 0) return fail("no raster width");
    rasterOn_ = true;
    rasterLeft_ = cursorX_;
    rasterRow_ = cursorY_;
    seed_.assign(rowBytes(), 0);
    page_->color = color_;
    page_->rasterWidth = rasterWidth_;
    page_->rasterHeight = rasterHeight_;
    // Colour pages are refilled white, three bytes per pixel, replacing newPage's one-byte
    // black-free bitmap.
    if (color_) page_->pixels.assign(static_cast<size_t>(page_->width) * page_->height * 3, 0xff);
  }

  // A width of 100 needs 13 bytes one-bit or 300 bytes in colour.
  size_t rowBytes() const { return color_ ? static_cast<size_t>(rasterWidth_) * 3 : (rasterWidth_ + 7) / 8; }

  void newPage() {
    PclPage page;
    page.pageSizeCode = pageSize_;
    page.paperSource = source_;
    page.resolution = resolution_;
    double width = customWidth_, height = customHeight_;
    int offsetAt300 = 75;
    // Code 101 takes its size from the PJL paper width and length.
    if (pageSize_ != 101) {
      const auto* size = std::find_if(std::begin(kSizes), std::end(kSizes), [&](auto& s) { return s.code == pageSize_; });
      if (size == std::end(kSizes)) return fail("unknown page size " + std::to_string(pageSize_));
      width = size->width;
      height = size->height;
      offsetAt300 = size->offsetAt300;
    }
    if (width <= 0 || height <= 0) return fail("custom page without a size");
    // Code 2 at 300 dpi gives 2550 by 3300 pixels and an offset of 75; at 600 dpi the offset is
    // 150.
    page.width = static_cast<int>(std::lround(width * resolution_));
    page.height = static_cast<int>(std::lround(height * resolution_));
    page.logicalOffset = offsetAt300 * resolution_ / 300;
    page.pixels.assign(static_cast<size_t>(page.width) * page.height, 0);
    page_ = std::move(page);
  }

  void skipRows(long count) {
    if (!rasterOn_) return fail("row skip outside raster graphics");
    rasterRow_ += static_cast<int>(count);
    // A row skip clears the seed, so a following delta row starts from zeros.
    std::fill(seed_.begin(), seed_.end(), 0);
  }

  void rasterRow(const std::vector<uint8_t>& data) {
    if (!doc_.error.empty()) return;
    if (!rasterOn_) return fail("raster data outside raster graphics");
    std::vector<uint8_t> row(seed_.size(), 0);
    switch (compression_) {
      // Short rows are zero-padded and long ones cut to the row size.
      case 0: std::copy_n(data.begin(), std::min(data.size(), row.size()), row.begin()); break;
      case 2: if (!unpackBits(data, row)) return fail("broken PackBits row"); break;
      case 3:
        row = seed_;
        if (!applyDelta(data, row)) return fail("broken delta row");
        break;
      default: return fail("unsupported compression method " + std::to_string(compression_));
    }
    // The decoded row becomes the seed for the next delta row.
    seed_ = row;
    paint(row);
    // The row advances even when paint clipped it away.
    ++rasterRow_;
  }

  static bool applyDelta(const std::vector<uint8_t>& in, std::vector<uint8_t>& row) {
    size_t i = 0, position = 0;
    while (i < in.size()) {
      const uint8_t command = in[i++];
      // The top three bits give a count of 1 to 8 and the low five an offset: 0x25 replaces 2
      // bytes 5 past the last replaced one. Offset 31 is extended by following bytes while they
      // are 255.
      const size_t count = (command >> 5) + 1;
      size_t offset = command & 31;
      if (offset == 31) {
        uint8_t more;
        do {
          if (i >= in.size()) return false;
          more = in[i++];
          offset += more;
        } while (more == 255);
      }
      position += offset;
      if (i + count > in.size()) return false;
      for (size_t k = 0; k < count; ++k, ++position) {
        if (position < row.size()) row[position] = in[i + k];
      }
      i += count;
    }
    return true;
  }

  void paint(const std::vector<uint8_t>& row) {
    PclPage& page = *page_;
    const int y = rasterRow_;
    // Rows off the paper, or at least rasterHeight rows below cursorY_, are dropped.
    if (y < 0 || y >= page.height || (rasterHeight_ > 0 && y - cursorY_ >= rasterHeight_)) return;
    // The raster is clipped to its width, to the logical page and to the paper.
    const int left = page.logicalOffset + rasterLeft_;
    // On a 2550-pixel page with offset 75 and cursor 0, left is 75 and right is at most 2475.
    const int right = std::min({left + rasterWidth_, page.width - page.logicalOffset, page.width});
    for (int x = left; x < right; ++x) {
      const int i = x - left;
      if (page.color) {
        std::memcpy(&page.pixels[(static_cast<size_t>(y) * page.width + x) * 3], &row[static_cast<size_t>(i) * 3], 3);
      } else {
        // Bits are taken most significant first within each byte.
        page.pixels[static_cast<size_t>(y) * page.width + x] = (row[i / 8] >> (7 - i % 8)) & 1;
      }
    }
    dirty_ = true;
  }

  void eject() {
    // Ejecting with no page first builds a blank one, so a form feed alone still yields a page.
    if (!page_) newPage();
    if (!page_) return;
    doc_.pages.push_back(std::move(*page_));
    page_.reset();
    dirty_ = false;
  }
};

}  // namespace

// Each call reads with a fresh Reader, so no state carries between documents.
PclDocument readPcl(const std::vector<uint8_t>& bytes) { return Reader(bytes).read(); }

}  // namespace quorlane::test
