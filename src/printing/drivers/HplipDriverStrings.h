#pragma once

#include <string_view>

namespace quorlane {

// The two generic PCL drivers every printer can fall back to. They live in
// stored profiles and are compared whole, so they never change. The model
// names are what the HP kit reports for the keywords "HP LaserJet" and
// "HP Color LaserJet".
struct HplipDriverStrings {
  static constexpr std::string_view kPcl5eTitle = "Generic PCL 5e/PCL XL";
  static constexpr std::string_view kPcl5eModel = "HP LaserJet";
  static constexpr std::string_view kPcl5e = "Generic PCL 5e/PCL XL,1,HP LaserJet";

  static constexpr std::string_view kPcl5cTitle = "Generic Color PCL 5c/PCL XL";
  static constexpr std::string_view kPcl5cModel = "HP Color LaserJet";
  static constexpr std::string_view kPcl5c = "Generic Color PCL 5c/PCL XL,1,HP Color LaserJet";
};

}  // namespace quorlane
