#pragma once
// What the Star kit needs to know of a Star printer model: the command
// language (emulation) its builder speaks and the settings text its ports are
// opened with, found from the model name a printer reports.

#include <cstdint>
#include <optional>
#include <string>

namespace quorlane {

class ModelCapability {
 public:
  // The Star kit's emulation numbers; 0 is none.
  enum Emulation : int32_t {
    kNone = 0,
    kStarPRNT = 1,
    kStarLine = 2,
    kStarGraphic = 3,
    kEscPos = 4,
    kEscPosMobile = 5,
    kStarDotImpact = 6,
  };

  // Dots across the paper of a 58 mm portable printer.
  static constexpr int32_t k58mmDots = 384;

  // Dots across the paper of the printers that speak an emulation: 80 mm
  // receipt printers, the columns an impact bit image holds, else 58 mm
  // portable printers.
  static int32_t paperWidthOfEmulation(int32_t emulation);

  // The models in the order they are listed.
  static int32_t modelIndexCount();
  static int32_t modelIndexAtIndex(int32_t position);
  // None, 0 and none for an index without a model.
  static std::optional<std::string> titleAtModelIndex(int32_t modelIndex);
  static int32_t emulationAtModelIndex(int32_t modelIndex);
  static std::optional<std::string> portSettingsAtModelIndex(int32_t modelIndex);
  // The model whose name prefix begins `modelName` (case-sensitive); where
  // prefixes of two models match ("SM-T300i StarPRNT"), the longer one wins.
  // 0 when none matches.
  static int32_t modelIndexAtModelName(const std::string& modelName);
};

}  // namespace quorlane
