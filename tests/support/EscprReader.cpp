/*
 * Parses an ESC/P-R byte stream into an EscprDocument for tests to inspect. readEscpr builds a
 * Reader over the bytes, and read skips the leading packet-exit sequence when it is present.
 * readCommand then sends each ESC-prefixed command to the reset, remote-mode or printer-command
 * branch until the bytes run out or an error is recorded. Printer commands fill in the job and
 * quality settings, open and close pages, and paint decoded bands into the last open page's
 * raster. The error string also works as the stop flag: once it is set no further command is read,
 * and later failures keep the first message.
 */
#include "support/EscprReader.h"

#include <cstring>
#include <string_view>

#include <fmt/format.h>

namespace quorlane::test {

namespace {

constexpr uint8_t kEsc = 0x1B;
// Matched only at the very start of the stream. The explicit length keeps the embedded zero bytes,
// which the constructor taking a plain C string would stop at.
constexpr std::string_view kPacketExit = std::string_view("\0\0\0\x1b\x01@EJL 1284.4\n@EJL     \n", 27);

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  EscprDocument read() {
    if (bytes_.size() >= kPacketExit.size() &&
        std::memcmp(bytes_.data(), kPacketExit.data(), kPacketExit.size()) == 0) {
      doc_.leftPacketMode = true;
      pos_ = kPacketExit.size();
    }
    while (pos_ < bytes_.size() && doc_.error.empty()) readCommand();
    // A stream that parses cleanly but never reaches "endj" still counts as an error.
    if (doc_.error.empty() && !doc_.jobEnded) doc_.error = "no endj";
    return doc_;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
  EscprDocument doc_;

  // Keeps only the first message, tagged with pos_ at that moment, and returns false so helpers
  // can write return fail(...).
  bool fail(const std::string& text) {
    if (doc_.error.empty()) doc_.error = fmt::format("{} at byte {}", text, pos_);
    return false;
  }
  bool has(size_t count) const { return bytes_.size() - pos_ >= count; }
  // Joins count bytes starting at at into one unsigned big-endian number; for example 0x01 0x2C
  // gives 300.
  uint32_t bigEndian(size_t at, int count) const {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes_[at + size_t(i)];
    return value;
  }

  void readCommand() {
    // Every command must start with ESC and have its kind byte. Anything else is reported as a
    // stray byte, together with its value.
    if (bytes_[pos_] != kEsc || !has(2)) {
      fail(fmt::format("stray byte {:#04x}", bytes_[pos_]));
      return;
    }
    const uint8_t kind = bytes_[pos_ + 1];
    if (kind == '@') {
      ++doc_.resets;
      pos_ += 2;
    } else if (kind == '(' && has(3) && bytes_[pos_ + 2] == 'R') {
      readRemote();
    } else if (kind == 'q' || kind == 'p' || kind == 'd' || kind == 'j') {
      readPrinterCommand(kind);
    } else {
      fail(fmt::format("unknown command ESC {:#04x}", kind));
    }
  }

  // Entry is 13 bytes: ESC ( R, then 0x08 and 0x00, then the eight bytes compared here. Each
  // command inside has two name bytes, a little-endian two-byte parameter length and the
  // parameters, so length bytes 0x05 0x00 mean five parameters. ESC followed by three zero bytes
  // leaves the mode.
  void readRemote() {
    if (!has(13) || bytes_[pos_ + 3] != 0x08 || bytes_[pos_ + 4] != 0 ||
        std::memcmp(&bytes_[pos_ + 5], std::string_view("\0REMOTE1", 8).data(), 8) != 0) {
      fail("bad remote-mode entry");
      return;
    }
    pos_ += 13;
    while (true) {
      if (has(4) && bytes_[pos_] == kEsc && bytes_[pos_ + 1] == 0 && bytes_[pos_ + 2] == 0 && bytes_[pos_ + 3] == 0) {
        pos_ += 4;
        return;
      }
      // With fewer than four bytes left, neither the exit sequence nor a command header fits.
      if (!has(4)) {
        fail("remote mode not left");
        return;
      }
      const size_t length = bytes_[pos_ + 2] | size_t(bytes_[pos_ + 3]) << 8;
      if (!has(4 + length)) {
        fail("short remote command");
        return;
      }
      doc_.remote.push_back({std::string(bytes_.begin() + std::ptrdiff_t(pos_), bytes_.begin() + std::ptrdiff_t(pos_ + 2)),
                             {bytes_.begin() + std::ptrdiff_t(pos_ + 4), bytes_.begin() + std::ptrdiff_t(pos_ + 4 + length)}});
      pos_ += 4 + length;
    }
  }

  // Printer commands share a 10-byte header: ESC, the kind letter, a four-byte big-endian
  // parameter length and a four-letter name. pos_ moves past the whole command before dispatch, so
  // errors from the parameter readers report the offset just after it. A known name with an
  // unexpected length falls through to the unknown-command error.
  void readPrinterCommand(uint8_t kind) {
    if (!has(10)) {
      fail("short command");
      return;
    }
    const size_t length = bigEndian(pos_ + 2, 4);
    const std::string name(bytes_.begin() + std::ptrdiff_t(pos_ + 6), bytes_.begin() + std::ptrdiff_t(pos_ + 10));
    if (!has(10 + length)) {
      fail("short " + name);
      return;
    }
    const size_t at = pos_ + 10;
    pos_ += 10 + length;
    // Bands are counted per page instead of being listed here.
    if (name != "dsnd") doc_.commands.push_back(name);
    if (kind == 'q' && name == "setj" && length == 26) {
      readJob(at);
    } else if (kind == 'q' && name == "setq" && length == 9) {
      readQuality(at);
    } else if (kind == 'p' && name == "sttp" && length == 0) {
      startPage();
    } else if (kind == 'd' && name == "dsnd" && length >= 9) {
      readBand(at, length);
    } else if (kind == 'p' && name == "endp" && length == 1) {
      if (doc_.pages.empty() || doc_.pages.back().ended) fail("endp without a page");
      else doc_.pages.back().ended = true;
    } else if (kind == 'j' && name == "endj" && length == 0) {
      doc_.jobEnded = true;
    } else {
      fail(fmt::format("unknown command {} of {} bytes", name, length));
    }
  }

  void readJob(size_t at) {
    doc_.paperWidth = int(bigEndian(at, 4));
    doc_.paperHeight = int(bigEndian(at + 4, 4));
    // Margins are read as signed 32-bit values, so they may be negative.
    doc_.topMargin = int(int32_t(bigEndian(at + 8, 4)));
    doc_.leftMargin = int(int32_t(bigEndian(at + 12, 4)));
    doc_.areaWidth = int(bigEndian(at + 16, 4));
    doc_.areaHeight = int(bigEndian(at + 20, 4));
    // Resolution codes 0, 1 and 2 map to 360, 720 and 300 dpi. Larger codes are rejected before
    // the table is indexed.
    static constexpr int kDpi[] = {360, 720, 300};
    const uint8_t code = bytes_[at + 24];
    if (code > 2) {
      fail("unknown resolution");
      return;
    }
    doc_.dpi = kDpi[code];
    doc_.direction = bytes_[at + 25];
  }

  void readQuality(size_t at) {
    doc_.mediaType = bytes_[at];
    doc_.quality = bytes_[at + 1];
    doc_.monochrome = bytes_[at + 2];
    doc_.brightness = int8_t(bytes_[at + 3]);
    doc_.contrast = int8_t(bytes_[at + 4]);
    doc_.saturation = int8_t(bytes_[at + 5]);
    doc_.colorPlane = bytes_[at + 6];
    // The last two of the nine bytes form a big-endian palette size, and only zero is accepted.
    if (bigEndian(at + 7, 2) != 0) fail("palette with RGB rows");
  }

  // A page needs a print area from setj, and the previous page must be closed by endp. The raster
  // starts at 0xFF in every channel, so pixels no band reaches stay white.
  void startPage() {
    if (doc_.areaWidth <= 0 || doc_.areaHeight <= 0) {
      fail("page before setj");
      return;
    }
    if (!doc_.pages.empty() && !doc_.pages.back().ended) {
      fail("sttp inside a page");
      return;
    }
    EscprPage page;
    page.width = doc_.areaWidth;
    page.height = doc_.areaHeight;
    page.rgb.assign(size_t(page.width) * size_t(page.height) * 3, 0xFF);
    doc_.pages.push_back(std::move(page));
  }

  // The nine-byte band header holds big-endian two-byte x and y, a one-byte compression, then
  // two-byte width and lines. On a page 100 pixels wide, x 90 with width 20 is rejected.
  void readBand(size_t at, size_t length) {
    if (doc_.pages.empty() || doc_.pages.back().ended) {
      fail("dsnd outside a page");
      return;
    }
    auto& page = doc_.pages.back();
    const int x = int(bigEndian(at, 2)), y = int(bigEndian(at + 2, 2));
    const uint8_t compression = bytes_[at + 4];
    const int width = int(bigEndian(at + 5, 2)), lines = int(bigEndian(at + 7, 2));
    if (x + width > page.width || y + lines > page.height || width <= 0 || lines <= 0) {
      fail("band outside the print area");
      return;
    }
    std::vector<uint8_t> pixels;
    const uint8_t* data = &bytes_[at + 9];
    const size_t size = length - 9;
    if (compression == 0) {
      pixels.assign(data, data + size);
    } else if (compression == 1) {
      if (!expand(data, size, pixels)) return;
    } else {
      fail("unknown compression");
      return;
    }
    // The decoded size must be exactly width × lines × 3; a 4×2 band needs 24 bytes.
    if (pixels.size() != size_t(width) * size_t(lines) * 3) {
      fail(fmt::format("band of {} bytes for {}x{} pixels", pixels.size(), width, lines));
      return;
    }
    // Rows are copied one at a time because a band can be narrower than the page and start at any
    // x.
    for (int line = 0; line < lines; ++line) {
      std::memcpy(&page.rgb[(size_t(y + line) * size_t(page.width) + size_t(x)) * 3],
                  &pixels[size_t(line) * size_t(width) * 3], size_t(width) * 3);
    }
    ++page.bands;
  }

  // Run-length decoding in 3-byte pixels. A counter below 128 copies counter+1 literal pixels, so
  // counter 2 copies 9 bytes. A counter above 128 repeats the next pixel 257−counter times: 255
  // gives 2 pixels and 129 gives 128. Counter 128 is rejected. On false the error is already set.
  bool expand(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < size;) {
      const uint8_t counter = data[i++];
      if (counter < 128) {
        const size_t count = (size_t(counter) + 1) * 3;
        if (size - i < count) return fail("literal run past the band");
        out.insert(out.end(), data + i, data + i + count);
        i += count;
      } else if (counter > 128) {
        if (size - i < 3) return fail("repeat run past the band");
        for (int n = 0; n < 257 - counter; ++n) out.insert(out.end(), data + i, data + i + 3);
        i += 3;
      } else {
        return fail("counter 128");
      }
    }
    return true;
  }
};

}  // namespace

// Returns the first remote command with that name, or nullptr if there is none.
const EscprRemoteCommand* EscprDocument::remoteCommand(const std::string& name) const {
  for (const auto& command : remote) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// The Reader holds only a reference to bytes, so it lives just for this call.
EscprDocument readEscpr(const std::vector<uint8_t>& bytes) { return Reader(bytes).read(); }

}  // namespace quorlane::test
