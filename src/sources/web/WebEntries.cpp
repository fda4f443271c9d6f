#include "sources/web/WebEntries.h"

#include "core/Globals.h"
#include "core/settings/Settings.h"

namespace quorlane {

ValueArray WebEntries::favorites() {
  auto& settings = globals().settings;
  return settings ? settings->webFavorites().value_or(ValueArray{}) : ValueArray{};
}

ValueArray WebEntries::history() {
  auto& settings = globals().settings;
  return settings ? settings->webHistory().value_or(ValueArray{}) : ValueArray{};
}

const ValueArray* WebEntries::entry(const ValueArray& list, int row, size_t size) {
  if (row < 0 || size_t(row) >= list.size()) return nullptr;
  const ValueArray* objects = list[size_t(row)].array();
  return objects && objects->size() == size ? objects : nullptr;
}

std::string WebEntries::text(const ValueArray& entry, size_t index) {
  const std::string* value = index < entry.size() ? entry[index].string() : nullptr;
  return value ? *value : std::string();
}

}  // namespace quorlane
