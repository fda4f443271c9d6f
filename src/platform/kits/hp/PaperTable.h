#pragma once
// The papers the kit knows: size, the PCL page-size code that selects them and
// whether a sheet-fed laser can take them at all.

#include <optional>

#include "platform/kits/hp/Codes.h"

namespace quorlane::apdk {

// PCL page-size code of a paper the printer learns the size of from PJL.
inline constexpr int kPclCustomPageSize = 101;

struct PaperRecord {
  PaperSize code;
  float width;   // inches; 0 for the custom paper until a size is set
  float height;  // inches
  int pclCode;
  // Metric papers sit 6 mm in from the left edge on the printer's logical
  // page, inch papers a quarter inch.
  bool metric;
  // CDs and tabbed photo media cannot pass through a laser's paper path.
  bool sheetMedia;
};

class PaperTable {
 public:
  static std::optional<PaperRecord> find(PaperSize code);
};

}  // namespace quorlane::apdk
