/*
 * A fixed table of Star printer models, each with an index, title, emulation, port settings text
 * and the name prefixes that identify it, plus a second list giving the order in which the models
 * are offered. Lookups by model index scan the table and return none, an empty result or 0 when
 * the index is missing. A model name resolves to the row whose prefix it starts with, preferring
 * the longest such prefix. paperWidthOfEmulation then turns a row's emulation into dots across the
 * paper.
 */
#include "printing/drivers/ModelCapability.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace quorlane {

namespace {
struct ModelRow {
  int32_t index;
  const char* title;
  int32_t emulation;
  const char* portSettings;
  // Reported names that begin with any of these belong to the row; one name can begin with
  // prefixes of two rows, such as "SM-T300i StarPRNT" with "SM-T300i" (row 10) and "SM-T300i
  // StarPRNT" (row 16).
  std::initializer_list<const char*> prefixes;
};

const ModelRow kModels[] = {
    {1, "mPOP", ModelCapability::kStarPRNT, "", {"POP10"}},
    {2, "FVP10", ModelCapability::kStarLine, "", {"FVP10 (STR_T-001)"}},
    {3, "TSP100", ModelCapability::kStarGraphic, "", {"TSP113", "TSP143"}},
    {4, "TSP650II", ModelCapability::kStarLine, "",
     {"TSP654II (STR_T-001)", "TSP654 (STR_T-001)", "TSP651 (STR_T-001)"}},
    {5, "TSP700II", ModelCapability::kStarLine, "", {"TSP743II (STR_T-001)", "TSP743 (STR_T-001)"}},
    {6, "TSP800II", ModelCapability::kStarLine, "", {"TSP847II (STR_T-001)", "TSP847 (STR_T-001)"}},
    {7, "SM-S210i", ModelCapability::kEscPosMobile, "mini", {"SM-S210i"}},
    {8, "SM-S220i", ModelCapability::kEscPosMobile, "mini", {"SM-S220i"}},
    {9, "SM-S230i", ModelCapability::kEscPosMobile, "mini", {"SM-S230i"}},
    {10, "SM-T300i", ModelCapability::kEscPosMobile, "mini", {"SM-T300i", "SM-T300"}},
    {11, "SM-T400i", ModelCapability::kEscPosMobile, "mini", {"SM-T400i"}},
    {12, "BSC10", ModelCapability::kEscPos, "escpos", {"BSC10"}},
    {13, "SM-S210i StarPRNT", ModelCapability::kStarPRNT, "Portable", {"SM-S210i StarPRNT"}},
    {14, "SM-S220i StarPRNT", ModelCapability::kStarPRNT, "Portable", {"SM-S220i StarPRNT"}},
    {15, "SM-S230i StarPRNT", ModelCapability::kStarPRNT, "Portable", {"SM-S230i StarPRNT"}},
    {16, "SM-T300i StarPRNT", ModelCapability::kStarPRNT, "Portable", {"SM-T300i StarPRNT", "SM-T300 StarPRNT"}},
    {17, "SM-T400i StarPRNT", ModelCapability::kStarPRNT, "Portable", {"SM-T400i StarPRNT"}},
    {18, "SM-L200", ModelCapability::kStarPRNT, "Portable", {"SM-L200"}},
    {19, "SP700", ModelCapability::kStarDotImpact, "",
     {"SP712 (STR-001)", "SP717 (STR-001)", "SP742 (STR-001)", "SP747 (STR-001)"}},
};

// The listing order: SP700 (19) comes after the TSP models and SM-L200 (18) before BSC10; each of
// the 19 indexes of kModels appears exactly once.
constexpr int32_t kIndexList[] = {1, 2, 3, 4, 5, 6, 19, 7, 8, 9, 10, 11, 18, 12, 13, 14, 15, 16, 17};

// Searches by the index field, not by array position, so rows may be reordered; indexes no row
// carries, such as 0 or 20, give null.
const ModelRow* row(int32_t modelIndex) {
  auto found = std::find_if(std::begin(kModels), std::end(kModels),
                            [&](const ModelRow& model) { return model.index == modelIndex; });
  return found == std::end(kModels) ? nullptr : found;
}
}  // namespace

int32_t ModelCapability::paperWidthOfEmulation(int32_t emulation) {
  switch (emulation) {
    case kStarLine:
    case kStarGraphic:
    case kEscPos:
      return 576;  // 80 mm receipt printers
    case kStarDotImpact:
      return 199;  // the columns an impact bit image holds
    default:
      // Covers kStarPRNT, kEscPosMobile and kNone, so a model with no emulation is treated as 58
      // mm wide.
      return k58mmDots;
  }
}

int32_t ModelCapability::modelIndexCount() { return int32_t(std::size(kIndexList)); }

// Positions outside 0 to count minus 1 yield 0, which no row uses.
int32_t ModelCapability::modelIndexAtIndex(int32_t position) {
  return position >= 0 && position < modelIndexCount() ? kIndexList[position] : 0;
}

std::optional<std::string> ModelCapability::titleAtModelIndex(int32_t modelIndex) {
  const auto* model = row(modelIndex);
  return model ? std::optional<std::string>(model->title) : std::nullopt;
}

int32_t ModelCapability::emulationAtModelIndex(int32_t modelIndex) {
  const auto* model = row(modelIndex);
  return model ? model->emulation : kNone;
}

std::optional<std::string> ModelCapability::portSettingsAtModelIndex(int32_t modelIndex) {
  const auto* model = row(modelIndex);
  // Rows with "" give an empty string; none is returned only for an index without a row.
  return model ? std::optional<std::string>(model->portSettings) : std::nullopt;
}

int32_t ModelCapability::modelIndexAtModelName(const std::string& modelName) {
  int32_t best = 0;
  size_t bestLength = 0;
  for (const auto& model : kModels) {
    for (const char* prefix : model.prefixes) {
      const std::string_view text(prefix);
      // The strict greater-than keeps the earlier row when two prefixes are equally long. Example:
      // "SM-T300i StarPRNT" matches "SM-T300i" (8 characters, index 10) and later "SM-T300i
      // StarPRNT" (17 characters, index 16), so it ends on 16.
      if (text.size() > bestLength && modelName.starts_with(text)) {
        best = model.index;
        bestLength = text.size();
      }
    }
  }
  return best;
}

}  // namespace quorlane
