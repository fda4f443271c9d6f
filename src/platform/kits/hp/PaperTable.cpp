/*
 * Holds the fixed list of papers the kit accepts and looks one up by its size code. Metric sizes
 * are given in millimetres and turned into inches at compile time. Papers without a standard PCL
 * page-size code carry kPclCustomPageSize, so the job sends their size through PJL.
 */
#include "platform/kits/hp/PaperTable.h"

#include <array>

namespace quorlane::apdk {

namespace {

// Example: 210 mm becomes about 8.27 inches.
constexpr float mm(float millimetres) { return millimetres / 25.4f; }

// Lookup is linear and takes the first match, so each code appears once. kCustomSize has no size;
// its dimensions come from PrintContext::setCustomSize.
constexpr std::array kPapers = {
    PaperRecord{kLetter, 8.5f, 11.0f, 2, false, true},
    PaperRecord{kA4, mm(210), mm(297), 26, true, true},
    PaperRecord{kLegal, 8.5f, 14.0f, 3, false, true},
    PaperRecord{kPhoto, 4.0f, 6.0f, kPclCustomPageSize, false, true},
    PaperRecord{kA6, mm(105), mm(148), 24, true, true},
    PaperRecord{kB4, mm(257), mm(364), 46, true, true},
    PaperRecord{kB5, mm(182), mm(257), 45, true, true},
    PaperRecord{kOufukuHagaki, mm(200), mm(148), 72, true, true},
    PaperRecord{kHagaki, mm(100), mm(148), 71, true, true},
    PaperRecord{kA6WithTearOffTab, mm(105), mm(165), kPclCustomPageSize, true, false},
    PaperRecord{kA3, mm(297), mm(420), 27, true, true},
    PaperRecord{kA5, mm(148), mm(210), 25, true, true},
    PaperRecord{kLedger, 11.0f, 17.0f, 6, false, true},
    PaperRecord{kSuperB, 13.0f, 19.0f, kPclCustomPageSize, false, true},
    PaperRecord{kExecutive, 7.25f, 10.5f, 1, false, true},
    PaperRecord{kFlsa, 8.5f, 13.0f, kPclCustomPageSize, false, true},
    PaperRecord{kCustomSize, 0.0f, 0.0f, kPclCustomPageSize, false, true},
    PaperRecord{kEnvelopeNo10, 4.125f, 9.5f, 81, false, true},
    PaperRecord{kEnvelopeA2, 4.375f, 5.75f, kPclCustomPageSize, false, true},
    PaperRecord{kEnvelopeC6, mm(114), mm(162), kPclCustomPageSize, true, true},
    PaperRecord{kEnvelopeDL, mm(110), mm(220), 90, true, true},
    PaperRecord{kJapaneseEnvelope3, mm(120), mm(235), kPclCustomPageSize, true, true},
    PaperRecord{kJapaneseEnvelope4, mm(90), mm(205), kPclCustomPageSize, true, true},
    PaperRecord{kPhoto5x7, 5.0f, 7.0f, kPclCustomPageSize, false, true},
    PaperRecord{kCd3Inch, 3.0f, 3.0f, kPclCustomPageSize, false, false},
    PaperRecord{kCd5Inch, 5.0f, 5.0f, kPclCustomPageSize, false, false},
    PaperRecord{kPhoto4x8, 4.0f, 8.0f, kPclCustomPageSize, false, true},
    PaperRecord{kPhoto4x12, 4.0f, 12.0f, kPclCustomPageSize, false, true},
    PaperRecord{kJapaneseCard, 3.5f, 5.0f, kPclCustomPageSize, false, true},
};

}  // namespace

std::optional<PaperRecord> PaperTable::find(PaperSize code) {
  for (const auto& paper : kPapers) {
    if (paper.code == code) return paper;
  }
  // An unknown code gives no paper, which PrintContext answers with kBadArgument.
  return std::nullopt;
}

}  // namespace quorlane::apdk
