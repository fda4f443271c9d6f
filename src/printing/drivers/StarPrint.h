#pragma once
// The paper lists of Star portable printers, chosen by the model word in the
// printer's title (58 mm, 80 mm and 4 inch rolls). It converts no pages:
// Star printers get their commands from the Star kit's builder.

#include <cstdint>
#include <string>

#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

class StarPrint : public HXDriverLibrary {
 public:
  std::string name() const override { return "StarPrint"; }
  // Replaces the printer's papers by its model's roll list; false, leaving
  // none, for a title without a known model word.
  bool setDriverDetails(HXPrinter& printer) override;

  // One roll paper; sizes in points, stored in tenths of a millimetre.
  struct RollRow {
    const char* serverId;
    const char* title;
    int32_t displayHeightPoints;
    int32_t heightPoints;
  };
  static std::shared_ptr<HXPaper> rollPaper(const RollRow& row, int32_t displayWidthPoints, int32_t widthPoints);
};

}  // namespace quorlane
