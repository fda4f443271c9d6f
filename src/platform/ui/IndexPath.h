#pragma once
// A row of a sectioned list.

#include <compare>

namespace quorlane::ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  static IndexPath forRow(int row, int section) { return {section, row}; }
  auto operator<=>(const IndexPath&) const = default;
};

}  // namespace quorlane::ui
