/*
 * Builds the fixed list of standard papers once, each converted from inches or millimetres to
 * portrait points, and returns that same list to every caller.
 */
#include "platform/ui/PrintPaper.h"

namespace quorlane::ui {

namespace {
constexpr double kPointsPerInch = 72;
// One inch is 25.4 millimetres and 72 points, so A4's 210 mm width comes to 210 × 72 / 25.4 ≈
// 595.3 points, while letter's 8.5 in comes to 612.
constexpr double kPointsPerMillimetre = 72 / 25.4;

std::shared_ptr<PrintPaper> inches(const char* name, double width, double height) {
  return std::make_shared<PrintPaper>(name, Size{width * kPointsPerInch, height * kPointsPerInch});
}
std::shared_ptr<PrintPaper> millimetres(const char* name, double width, double height) {
  return std::make_shared<PrintPaper>(name, Size{width * kPointsPerMillimetre, height * kPointsPerMillimetre});
}
}  // namespace

const std::vector<std::shared_ptr<PrintPaper>>& PrintPaper::standardPapers() {
  // Built on the first call only, so every later call returns the very same paper objects.
  static const std::vector<std::shared_ptr<PrintPaper>> papers = {
      inches("na_index-4x6_4x6in", 4, 6),
      inches("na_number-10_4.125x9.5in", 4.125, 9.5),
      millimetres("iso_dl_110x220mm", 110, 220),
      millimetres("jis_b5_182x257mm", 182, 257),
      inches("na_legal_8.5x14in", 8.5, 14),
      inches("na_letter_8.5x11in", 8.5, 11),
      millimetres("iso_a4_210x297mm", 210, 297),
  };
  return papers;
}

}  // namespace quorlane::ui
