/*
 * Encodes bytes as Base64 text and decodes such text back into bytes. The decoder maps each input
 * byte through a 256-entry table built at compile time, which yields either the character's six
 * bits or a class: blank, pad or invalid. Whole groups take a fast path, eight characters at a
 * time; blanks, padding and a group's tail go through a character-by-character state machine.
 */
#include "core/util/Base64.h"

#include <array>
#include <cstring>

namespace quorlane {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What a text character means to the decoder: its six bits, or a class.
constexpr uint8_t kSkip = 0x40;     // blank, tab, line feed, form feed, carriage return
constexpr uint8_t kPad = 0x41;      // "="
constexpr uint8_t kInvalid = 0x80;  // everything else, vertical tab and non-ASCII included

// Every byte starts invalid. Only the 64 alphabet characters, the five blanks and "=" get other
// values, and the class values all lie at 64 or above, so they never collide with six-bit values.
constexpr std::array<uint8_t, 256> makeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  for (char c : {' ', '\t', '\n', '\f', '\r'}) table[static_cast<uint8_t>(c)] = kSkip;
  table['='] = kPad;
  return table;
}

constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::optional<std::string> Base64::encodeBase64WithData(const Bytes& data) {
  return encodeBase64WithData(data.data(), data.size());
}

std::optional<std::string> Base64::encodeBase64WithData(const uint8_t* data, size_t size) {
  if (size == 0) return std::nullopt;
  // The output is sized for whole groups and prefilled with "=", so the characters a short tail
  // never writes stay padding: 4 bytes give 8 characters, the last two "=".
  std::string out((size + 2) / 3 * 4, '=');
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  if (size - i == 1) {
    uint32_t v = uint32_t{data[i]} << 16;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
  } else if (size - i == 2) {
    uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> Base64::encodeBase64WithString(std::string_view text) {
  return encodeBase64WithData(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::optional<Bytes> Base64::decodeBase64WithString(std::string_view text) {
  // This is an upper bound: every four characters give at most three bytes, with room for a short
  // tail. The surplus is cut at the end.
  Bytes out(text.size() / 4 * 3 + 3);
  uint8_t* o = out.data();
  auto in = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  uint32_t bits = 0;     // the characters of the open group, six bits each
  unsigned inGroup = 0;  // alphabet characters decoded so far, modulo 4
  bool inPadding = false;

  while (i < n) {
    // The common case: whole groups of alphabet characters, eight at a time.
    if (inGroup == 0 && !inPadding) {
      while (i + 8 <= n) {
        uint8_t c[8];
        for (int k = 0; k < 8; ++k) c[k] = kDecode[in[i + k]];
        // Alphabet values are below 64, and every class value has bit 0x40 or 0x80 set, so this
        // test catches any blank, pad or invalid character and leaves it to the slow path.
        if ((c[0] | c[1] | c[2] | c[3] | c[4] | c[5] | c[6] | c[7]) & 0xC0) break;
        uint32_t a = uint32_t{c[0]} << 18 | uint32_t{c[1]} << 12 | uint32_t{c[2]} << 6 | c[3];
        uint32_t b = uint32_t{c[4]} << 18 | uint32_t{c[5]} << 12 | uint32_t{c[6]} << 6 | c[7];
        o[0] = static_cast<uint8_t>(a >> 16);
        o[1] = static_cast<uint8_t>(a >> 8);
        o[2] = static_cast<uint8_t>(a);
        o[3] = static_cast<uint8_t>(b >> 16);
        o[4] = static_cast<uint8_t>(b >> 8);
        o[5] = static_cast<uint8_t>(b);
        o += 6;
        i += 8;
      }
      if (i >= n) break;
    }

    uint8_t c = kDecode[in[i++]];
    if (c == kPad) {
      inPadding = true;
      continue;
    }
    // A run of padding has ended: it may not follow a lone character.
    if (inPadding) {
      if (inGroup == 1) return std::nullopt;
      inPadding = false;
    }
    if (c == kSkip) continue;
    if (c == kInvalid) return std::nullopt;

    bits = bits << 6 | c;
    switch (++inGroup) {
      // Once two characters hold 12 bits, the top eight form the first byte: values 19 and 22 give
      // bits 1238, and 1238 >> 4 is 77. The later cases take their low eight bits through the
      // cast.
      case 2: *o++ = static_cast<uint8_t>(bits >> 4); break;
      case 3: *o++ = static_cast<uint8_t>(bits >> 2); break;
      case 4:
        *o++ = static_cast<uint8_t>(bits);
        inGroup = 0;
        bits = 0;
        break;
    }
  }
  if (inPadding && inGroup == 1) return std::nullopt;
  // A lone last character wrote nothing, so an incomplete byte is dropped here and empty input
  // ends as empty bytes.
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace quorlane
