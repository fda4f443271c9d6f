#include "platform/kits/brother/BrotherModels.h"

#include <strings.h>

#include <array>

namespace quorlane::brother {
namespace {

constexpr std::array kModels = {
    BrotherModel{"Brother RJ-4040", 832, 203, false},  BrotherModel{"Brother RJ-3150", 576, 203, false},
    BrotherModel{"Brother RJ-3050", 576, 203, false},  BrotherModel{"Brother QL-710W", 720, 300, true},
    BrotherModel{"Brother QL-720NW", 720, 300, true},  BrotherModel{"Brother TD-2120N", 448, 203, false},
    BrotherModel{"Brother TD-2130N", 662, 300, false}, BrotherModel{"Brother PJ-673", 2464, 300, false},
};

constexpr std::array kMedia = {
    BrotherMedia{"12mm", 12, 0},          BrotherMedia{"29mm", 29, 0},          BrotherMedia{"38mm", 38, 0},
    BrotherMedia{"50mm", 50, 0},          BrotherMedia{"54mm", 54, 0},          BrotherMedia{"58mm", 58, 0},
    BrotherMedia{"62mm", 62, 0},          BrotherMedia{"76mm", 76, 0},          BrotherMedia{"102mm", 102, 0},
    BrotherMedia{"17mm x 54mm", 17, 54},  BrotherMedia{"29mm x 90mm", 29, 90},  BrotherMedia{"38mm x 90mm", 38, 90},
    BrotherMedia{"62mm x 29mm", 62, 29},  BrotherMedia{"62mm x 100mm", 62, 100},
    BrotherMedia{"51mm x 26mm", 51, 26},  BrotherMedia{"102mm x 152mm", 102, 152},
    BrotherMedia{"210mm x 297mm", 210, 297}, BrotherMedia{"216mm x 279mm", 216, 279},
    BrotherMedia{"A4_CutSheet", 210, 297}, BrotherMedia{"Letter_CutSheet", 216, 279},
};

template <typename Table>
auto findByName(const Table& table, const std::string& name) -> std::optional<typename Table::value_type> {
  for (const auto& entry : table) {
    if (strcasecmp(entry.name, name.c_str()) == 0) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<BrotherModel> findModel(const std::string& printerName) { return findByName(kModels, printerName); }

std::optional<BrotherMedia> findMedia(const std::string& paperName) { return findByName(kMedia, paperName); }

}  // namespace quorlane::brother
