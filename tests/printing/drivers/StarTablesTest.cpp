/*
 * Checks the Star printer tables. ModelCapability maps a model name to a row index, and that index
 * to an emulation and to port settings. StarPrint::setDriverDetails fills an HXPrinter's paper
 * list from its title. The table test passes the index from modelIndexAtModelName straight into
 * the other lookups, so a wrong row shows in all three columns. The paper test reuses one
 * StarPrint and one HXPrinter across titles, so each call has to replace the papers of the
 * previous title rather than add to them.
 */
#include <gtest/gtest.h>

#include "printing/drivers/ModelCapability.h"
#include "printing/drivers/StarPrint.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {
namespace {

TEST(ModelCapabilityTest, ModelNamesFindTheirRow) {
  struct Case {
    const char* name;
    int32_t index;
    int32_t emulation;
    std::optional<std::string> settings;
  };
  // Unknown names give row 0, emulation 0 and nullopt settings, which differs from a known model
  // whose settings are an empty string. The lookup is case-sensitive: "sm-s220i" is unknown, while
  // "SM-S220i" is found further down.
  const Case cases[] = {
      {"TSP143IIU", 3, 3, ""},
      {"SM-T300", 10, 5, "mini"},
      {"SM-S210i", 7, 5, "mini"},
      // StarPRNT firmware begins with the plain model's prefix too; the
      // longer prefix wins.
      {"SM-S210i StarPRNT", 13, 1, "Portable"},
      {"SM-T300i StarPRNT", 16, 1, "Portable"},
      {"SM-T300 StarPRNT", 16, 1, "Portable"},
      {"SP742 (STR-001)", 19, 6, ""},
      {"sm-s220i", 0, 0, std::nullopt},
      {"Unknown", 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t index = ModelCapability::modelIndexAtModelName(c.name);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(ModelCapability::emulationAtModelIndex(index), c.emulation);
    EXPECT_EQ(ModelCapability::portSettingsAtModelIndex(index), c.settings);
  }
}

TEST(ModelCapabilityTest, ListsNineteenModelsInItsOrder) {
  ASSERT_EQ(ModelCapability::modelIndexCount(), 19);
  // Listing order is not row order: position 6 holds row 19, the SP700, and position 12 holds row
  // 18.
  EXPECT_EQ(ModelCapability::modelIndexAtIndex(6), 19);
  EXPECT_EQ(ModelCapability::modelIndexAtIndex(12), 18);
  EXPECT_EQ(ModelCapability::titleAtModelIndex(19), "SP700");
  // Row 19 has a title but row 20 has none, so with 19 listed models the rows in use end at 19.
  EXPECT_EQ(ModelCapability::titleAtModelIndex(20), std::nullopt);
}

TEST(StarPrintTest, TheModelWordOfTheTitleChoosesTheRoll) {
  StarPrint library;
  HXPrinter printer;
  printer.setTitle("SM-L200");
  ASSERT_TRUE(library.setDriverDetails(printer));
  ASSERT_EQ(printer.papers().size(), 6u);
  EXPECT_EQ(printer.papers()[0]->serverId(), "paper_id_roll1");
  // serverId and displayWidth come from the roll chosen by the model word "L200" of the title, not
  // from the whole title.
  EXPECT_EQ(printer.papers()[0]->displayWidth(), 578);
  // Laid out as wide as the head prints (384 dots, 8 a millimetre), so a
  // page is not stretched longer than its roll.
  EXPECT_EQ(printer.papers()[0]->width(), 480);
  EXPECT_EQ(printer.papers()[5]->height(), 2794);

  printer.setTitle("SM-T300i");
  ASSERT_TRUE(library.setDriverDetails(printer));
  ASSERT_EQ(printer.papers().size(), 5u);
  EXPECT_EQ(printer.papers()[1]->displayWidth(), 867);
  EXPECT_EQ(printer.papers()[1]->displayHeight(), 762);
  EXPECT_EQ(printer.papers()[1]->height(), 811);
  EXPECT_EQ(printer.papers()[1]->width(), 720);

  printer.setTitle("SM-T400i");
  ASSERT_TRUE(library.setDriverDetails(printer));
  ASSERT_EQ(printer.papers().size(), 2u);
  EXPECT_EQ(printer.papers()[0]->displayWidth(), 1157);

  // Models named only by the model table take the roll of their paper width.
  printer.setTitle("SM-S220i");
  ASSERT_TRUE(library.setDriverDetails(printer));
  EXPECT_EQ(printer.papers().size(), 6u);
  printer.setTitle("TSP143IIU");
  ASSERT_TRUE(library.setDriverDetails(printer));
  EXPECT_EQ(printer.papers().size(), 5u);

  printer.setTitle("XY-9");
  // A title that neither the model word nor the model table knows makes the call fail and leaves
  // no papers, although the previous title had set five.
  EXPECT_FALSE(library.setDriverDetails(printer));
  EXPECT_TRUE(printer.papers().empty());
}

}  // namespace
}  // namespace quorlane
