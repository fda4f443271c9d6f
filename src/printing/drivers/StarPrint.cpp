/*
 * Builds the roll paper lists for Star printers. familyOf picks a family by a model word in the
 * lowercased title, falling back to the width that ModelCapability derives from the model's
 * emulation. setDriverDetails makes one HXPaper per roll row through rollPaper, which converts
 * points to tenths of a millimetre, and then replaces each width with the head's printable width.
 */
#include "printing/drivers/StarPrint.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "platform/foundation/TextCase.h"
#include "printing/drivers/ModelCapability.h"
#include "printing/model/HXPaper.h"

namespace quorlane {

namespace {
// The print heads have 8 dots a millimetre.
constexpr int32_t kDotsPerMillimetre = 8;

// Heights are in points. For example, 124 points become 124 * 254 / 72 = 437 tenths of a
// millimetre, with integer division.
constexpr StarPrint::RollRow k58mm[] = {
    {"paper_id_roll1", "2x2 inch (58mm x 50mm)", 124, 124},  {"paper_id_roll2", "2x3 inch (58mm x 80mm)", 230, 230},
    {"paper_id_roll3", "2x5 inch (58mm x 125mm)", 360, 360}, {"paper_id_roll4", "2x7 inch (58mm x 180mm)", 504, 504},
    {"paper_id_roll5", "2x9 inch (58mm x 228mm)", 648, 648}, {"paper_id_roll6", "2x11 inch (58mm x 280mm)", 792, 792},
};
// roll2 is the only row whose shown height (216) differs from its printed height (230).
constexpr StarPrint::RollRow k80mm[] = {
    {"paper_id_roll1", "3x2 inch (80mm x 50mm)", 124, 124},  {"paper_id_roll2", "3x3 inch (80mm x 80mm)", 216, 230},
    {"paper_id_roll3", "3x5 inch (80mm x 125mm)", 360, 360}, {"paper_id_roll4", "3x7 inch (80mm x 180mm)", 504, 504},
    {"paper_id_roll5", "3x9 inch (80mm x 228mm)", 648, 648},
};
constexpr StarPrint::RollRow k4inch[] = {
    {"paper_id_roll1", "4x6 inch (58mm x 180mm)", 432, 432},
    {"paper_id_roll2", "4x9 inch (58mm x 228mm)", 648, 648},
};

struct Family {
  std::initializer_list<const char*> words;
  int32_t displayWidthPoints;
  // The dots the head prints across the roll, which the printer's page is
  // drawn onto: a page laid out as wide as that prints at its own length.
  int32_t headDots;
  std::span<const StarPrint::RollRow> rows;
};

// Searched in order by substring, so the first family whose word appears anywhere in the title
// wins.
const Family kFamilies[] = {
    {{"l200", "l220", "l230"}, 164, 384, k58mm},
    {{"t300"}, 246, 576, k80mm},
    {{"t400"}, 328, 832, k4inch},
};

// Truncates: the 164-point display width becomes 41656 / 72 = 578 tenths.
int32_t tenthsOfMillimetre(int32_t points) { return points * 254 / 72; }

// The roll family of a title: by its model word, else by the model table,
// where the printer's paper width follows its command language.
const Family* familyOf(const std::string& title) {
  const std::string lower = lowercase(title);
  for (const auto& family : kFamilies) {
    if (std::any_of(family.words.begin(), family.words.end(),
                    [&](const char* word) { return lower.find(word) != std::string::npos; })) {
      return &family;
    }
  }
  const int32_t model = ModelCapability::modelIndexAtModelName(title);
  if (model == 0) return nullptr;
  const int32_t dots = ModelCapability::paperWidthOfEmulation(ModelCapability::emulationAtModelIndex(model));
  // Only a 384-dot width selects the 58 mm family; 576 and 199 both select the 80 mm family, so
  // the 4 inch family is never a fallback.
  return dots == ModelCapability::k58mmDots ? &kFamilies[0] : &kFamilies[1];
}
}  // namespace

std::shared_ptr<HXPaper> StarPrint::rollPaper(const RollRow& row, int32_t displayWidthPoints, int32_t widthPoints) {
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId(row.serverId);
  paper->setTitle(row.title);
  paper->setDisplayWidth(tenthsOfMillimetre(displayWidthPoints));
  paper->setDisplayHeight(tenthsOfMillimetre(row.displayHeightPoints));
  paper->setWidth(tenthsOfMillimetre(widthPoints));
  paper->setHeight(tenthsOfMillimetre(row.heightPoints));
  return paper;
}

bool StarPrint::setDriverDetails(HXPrinter& printer) {
  // Cleared first, so a false return leaves the printer with no papers.
  printer.setPapers({});
  const Family* family = familyOf(printer.title().value_or(""));
  if (!family) return false;
  HXPrinter::Papers papers;
  // The head dots are already turned into tenths of a millimetre here, not points: 384 gives 480,
  // 576 gives 720 and 832 gives 1040. They are set directly and replace the width of 0 that
  // rollPaper was given.
  const int32_t printableWidth = family->headDots * 10 / kDotsPerMillimetre;
  for (const auto& row : family->rows) {
    auto paper = rollPaper(row, family->displayWidthPoints, 0);
    paper->setWidth(printableWidth);
    papers.push_back(std::move(paper));
  }
  printer.setPapers(std::move(papers));
  return true;
}

}  // namespace quorlane
