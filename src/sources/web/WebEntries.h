#pragma once
// Reading the favourites ([address, name]) and the history ([address, title,
// date]) kept in the settings. An entry of another shape is shown as an
// empty row and does nothing when chosen.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace quorlane {

class WebEntries {
 public:
  static constexpr size_t kFavoriteSize = 2;
  static constexpr size_t kHistorySize = 3;

  static ValueArray favorites();
  static ValueArray history();
  // The entry's objects when it has exactly `size` of them.
  static const ValueArray* entry(const ValueArray& list, int row, size_t size);
  // The entry's text at `index`, empty when it is none.
  static std::string text(const ValueArray& entry, size_t index);
};

}  // namespace quorlane
