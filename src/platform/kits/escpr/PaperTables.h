#pragma once
// The kit's compiled-in tables: media names, the size of every medium at 300
// and 360 dots per inch, and media types. Each table ends with a row whose id
// is -1; hosts walk them in order, as the kit does.

#include <cstdint>
#include <span>
#include <string_view>

namespace quorlane::escpr {

struct PaperName {
  int32_t id;
  std::string_view shortName;
  std::string_view title;
};

// Sizes in dots at the table's resolution. The margin word packs the bordered
// layout's top, bottom, left and right margins, one byte each from the high
// byte down. The borderless size overhangs the sheet on every side.
struct PaperSize {
  int32_t id;
  int32_t paperWidth;
  int32_t paperHeight;
  int32_t printableWidth;
  int32_t printableHeight;
  uint32_t margins;
  int32_t borderlessWidth;
  int32_t borderlessHeight;

  int32_t marginTop() const { return int32_t(margins >> 24 & 0xFF); }
  int32_t marginLeft() const { return int32_t(margins >> 8 & 0xFF); }
};

struct MediaType {
  int32_t id;
  std::string_view name;
  std::string_view title;
};

inline constexpr int32_t kEndOfTable = -1;
inline constexpr int32_t kUserDefinedSize = 99;
inline constexpr int32_t kUnknownSize = -2;

std::span<const PaperName> paperNames();
std::span<const PaperSize> paperSizes300();
std::span<const PaperSize> paperSizes360();
std::span<const MediaType> mediaTypes();

// The row of `id` in a size table; none when the table has no such row.
const PaperSize* findPaperSize(std::span<const PaperSize> table, int32_t id);

}  // namespace quorlane::escpr
