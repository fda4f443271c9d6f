// What each print settings row opens and how a pick or an edit reaches the
// profile, the printer archive and the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../../printing/manager/FakePageProvider.h"
#include "SettingsFixture.h"
#include "app/AppNavigation.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "printing/manager/PrintManager.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/cells/SettingsCell.h"
#include "screens/settings/EditingViewController.h"
#include "screens/settings/SettingValuesController.h"
#include "screens/settings/SizeEditController.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using Reload = PrintSettingsChoices::Reload;

class PrintSettingsChoicesTest : public SettingsFixture {
 public:
  std::vector<std::string> listItems() {
    auto values = top<SettingValuesController>();
    // Returns an empty list when the top screen is not a value list, so a case can check that
    // nothing opened.
    return values ? values->items() : std::vector<std::string>{};
  }

  void pick(const std::string& item) {
    auto values = top<SettingValuesController>();
    ASSERT_TRUE(values) << "no list open";
    auto found = std::find(values->items().begin(), values->items().end(), item);
    ASSERT_NE(found, values->items().end()) << item;
    // The row tapped is the item's position in the list; an ASSERT failing here returns from this
    // helper only.
    ASSERT_TRUE(driver.tap(*values->tableView(), {0, int(found - values->items().begin())}));
    settle();
  }

  // Replaces the focused field's text as a user would, then confirms.
  void typeAndConfirm(const std::shared_ptr<ui::TextField>& field, const std::string& text,
                      const std::shared_ptr<ui::Button>& done) {
    ASSERT_TRUE(field->isFirstResponder());
    while (!field->text().empty()) driver.deleteBackward();
    driver.type(text);
    ASSERT_TRUE(driver.tap(done.get()));
    settle();
  }

  void edit(const std::string& text) {
    auto editor = top<EditingViewController>();
    ASSERT_TRUE(editor) << "no editor open";
    typeAndConfirm(editor->textField(), text, editor->doneButton());
  }
};

struct Case {
  const char* name;
  std::function<void(HXPrinter&, HXProfile&)> given;
  // Extra sections passed to open, for rows that only show under them.
  int extraSection;
  ui::IndexPath row;
  std::function<void(PrintSettingsChoicesTest&)> act;
  std::function<void(const HXProfile&)> expect;  // the live and the archived profile
  // Whether the pick must leave a printer archive file on disk.
  bool saved;
  // Pages expects one page reload, Table only a row refresh, None neither.
  Reload reload;
};

TEST_F(PrintSettingsChoicesTest, PicksAndEditsReachTheProfileTheArchiveAndTheScreen) {
  auto letter = [](HXPrinter& p, HXProfile& profile) { profile.setPaper(p.papers()[0]); };
  auto custom = [](int w, int h) {
    return [w, h](HXPrinter& p, HXProfile& profile) {
      // The custom paper is the printer's second paper; sizes are in tenths of a millimetre, so
      // 2000 x 3000 shows as 200 x 300 mm.
      profile.setPaper(p.papers()[1]);
      profile.setCustomWidth(w);
      profile.setCustomHeight(h);
    };
  };
  auto copies = [](int n) { return [n](HXPrinter&, HXProfile& profile) { profile.setCopies(n); }; };

  const std::vector<Case> cases = {
      {"copies 0 becomes 1", copies(4), 0, {0, 7}, [](auto& t) { t.edit("0"); },
       [](const HXProfile& p) { EXPECT_EQ(p.copies(), 1); }, true, Reload::Table},
      {"copies 150 becomes 99", copies(4), 0, {0, 7}, [](auto& t) { t.edit("150"); },
       [](const HXProfile& p) { EXPECT_EQ(p.copies(), 99); }, true, Reload::Table},
      {"unchanged copies write nothing", copies(5), 0, {0, 7}, [](auto& t) { t.edit("5"); },
       [](const HXProfile& p) { EXPECT_EQ(p.copies(), 5); }, false, Reload::None},
      {"margin 150 mm is capped", letter, 0, {0, 6}, [](auto& t) { t.edit("150"); },
       [](const HXProfile& p) { EXPECT_EQ(p.margin(), 999); }, true, Reload::Pages},
      {"photo sizes fit a custom paper", custom(2600, 6000), 1, {1, 0},
       [](auto& t) {
         auto items = t.listItems();
         // A custom paper 260 mm wide cannot hold 11 x 14 in (279.4 mm across) but can hold 10 x
         // 20 in (254 x 508 mm), stored as 2540 x 5080.
         EXPECT_EQ(std::count(items.begin(), items.end(), "11 x 14 in"), 0);
         t.pick("10 x 20 in");
       },
       [](const HXProfile& p) { EXPECT_EQ(p.photoSize(), (HXProfile::Size{2540, 5080})); }, true, Reload::Pages},
      {"photo sizes of Letter end with 8 x 10", letter, 1, {1, 0},
       [](auto& t) {
         ASSERT_FALSE(t.listItems().empty());
         EXPECT_EQ(t.listItems().back(), "8 x 10 in");
         t.pick(localized("options.image-size.fit"));
       },
       [](const HXProfile& p) { EXPECT_EQ(p.photoSize(), (HXProfile::Size{25146, 25146})); }, true, Reload::Pages},
      {"paper size of a custom paper", custom(2000, 3000), 0, {0, 1},
       [](auto& t) {
         auto editor = t.template top<SizeEditController>();
         ASSERT_TRUE(editor);
         EXPECT_EQ(editor->title(), localized("options.paper-size") + ", mm");
         EXPECT_EQ(editor->width(), 200);
         // The height is set directly and the width typed; 210 and 297 mm are stored as 2100 and
         // 2970.
         editor->setHeight(297);
         t.typeAndConfirm(editor->cellWidth()->textField(), "210", editor->doneButton());
       },
       [](const HXProfile& p) {
         EXPECT_EQ(p.customWidth(), 2100);
         EXPECT_EQ(p.customHeight(), 2970);
       },
       true, Reload::Pages},
      {"a zero side keeps the custom size", custom(2000, 3000), 0, {0, 1},
       [](auto& t) {
         auto editor = t.template top<SizeEditController>();
         ASSERT_TRUE(editor);
         // A zero side is refused: the old width stays and nothing is saved or reloaded.
         t.typeAndConfirm(editor->cellWidth()->textField(), "0", editor->doneButton());
       },
       [](const HXProfile& p) { EXPECT_EQ(p.customWidth(), 2000); }, false, Reload::None},
      {"paper", letter, 0, {0, 0}, [](auto& t) { t.pick("Custom"); },
       [](const HXProfile& p) { EXPECT_EQ(p.paper()->serverId(), "Custom"); }, true, Reload::Pages},
      {"Bluetooth quality leaves the profile alone",
       [](HXPrinter& p, HXProfile& profile) {
         p.setType(HXPrinter::kTypeBluetooth);
         profile.setQuality("def");
       },
       0, {0, 5}, [](auto& t) { t.pick(localized("options.printer-dithering")); },
       [](const HXProfile& p) { EXPECT_EQ(p.quality(), "def"); }, false, Reload::Table},
      {"encryption is saved with the next commit",
       [](HXPrinter& p, HXProfile&) { p.setType(HXPrinter::kTypeInet); }, 0, {1, 0},
       [](auto& t) { t.pick(localized("options.yes")); },
       [](const HXProfile& p) { EXPECT_TRUE(p.encryptIfPossible()); }, false, Reload::Table},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a Wi-Fi printer with a fresh profile before its own setup.
    printer->setType(HXPrinter::kTypeWiFi);
    printer->setProfile(std::make_shared<HXProfile>());
    c.given(*printer, profile());
    // Removing the archive first means its existence afterwards shows whether this case saved.
    fs::remove(HXPrinterList::path());
    open(c.extraSection);
    tapRow(c.row.section, c.row.row);
    c.act(*this);

    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the pushed screen is popped";
    c.expect(profile());
    EXPECT_EQ(fs::exists(HXPrinterList::path()), c.saved);
    if (c.saved) {
      auto stored = archived();
      ASSERT_TRUE(stored);
      // The same check runs on the archived copy, so what was saved matches the live profile.
      c.expect(*stored);
    }
    EXPECT_EQ(host->pageReloads, c.reload == Reload::Pages ? 1 : 0);
    if (c.reload != Reload::None) {
      // When the row was refreshed, the cell shows the value the settings model now gives for it.
      EXPECT_EQ(shown(c.row.section, c.row.row), settings->row(c.row.section, c.row.row).value);
    }
  }
}

TEST_F(PrintSettingsChoicesTest, ListsMarkTheCurrentValueAndRowsWithoutTheCapabilityOpenNothing) {
  profile().setPaper(printer->papers()[1]);
  profile().setFontSize(13);
  open(2);

  tapRow(0, 0);
  auto paper = top<SettingValuesController>();
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->items(), (std::vector<std::string>{"Letter", "Custom"}));
  // The second paper is current, so index 1 is marked.
  EXPECT_EQ(paper->selectedIndex(), 1);
  EXPECT_EQ(paper->title(), localized("options.paper"));
  EXPECT_EQ(paper->tag(), PrintSettingsChoices::kPaper);
  navigation->popViewControllerAnimated(true);
  settle();

  // The font size list marks the last size not above the profile's.
  tapRow(1, 0);
  auto fonts = top<SettingValuesController>();
  ASSERT_TRUE(fonts);
  // With a profile size of 13, the list marks 12, the last size not above it.
  EXPECT_EQ(fonts->items()[size_t(fonts->selectedIndex())], "12");
  EXPECT_EQ(fonts->title(), localized("options.font-size") + ", pt");
  navigation->popViewControllerAnimated(true);
  settle();

  // No landscape, colour or qualities: nothing opens, the highlight goes.
  printer->setHasLandscape(false);
  printer->setHasColor(false);
  // With landscape, colour and qualities removed, rows 2, 4 and 5 lose what they would open.
  printer->qualities().clear();
  for (int row : {2, 4, 5}) {
    tapRow(0, row);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << row;
    // A tap on a row without the capability also clears the row's highlight.
    EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow());
  }

  // Qualities are offered in one order, and picking by position writes that key.
  printer->setQualities({{"high", "Best"}, {"draft", "Fast"}});
  profile().setQuality("high");
  tapRow(0, 5);
  auto quality = top<SettingValuesController>();
  ASSERT_TRUE(quality);
  // The list does not keep the order the qualities were set in: the printer default comes first,
  // then Fast, then Best.
  EXPECT_EQ(quality->items(), (std::vector<std::string>{localized("options.printer-default"), "Fast", "Best"}));
  EXPECT_EQ(quality->selectedIndex(), 2);
  pick("Fast");
  // Picking Fast at position 1 writes its key, draft, so the position maps through the shown
  // order.
  EXPECT_EQ(profile().quality(), "draft");
}

TEST_F(PrintSettingsChoicesTest, WithNoPrinterSelectedATapDoesNothing) {
  // With no selected printer there is nothing to edit, so no screen opens.
  list().setSelectedPrinter(nullptr);
  open();
  tapRow(0, 0);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(PrintSettingsChoicesTest, EditorsReportOncePerConfirmationAndNotOnBack) {
  profile().setCopies(3);
  open();
  tapRow(0, 7);
  auto editor = top<EditingViewController>();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->textField()->text(), "3");
  EXPECT_EQ(editor->textField()->keyboardType(), ui::KeyboardType::NumberPad);
  EXPECT_EQ(editor->textField()->placeholder(), localized("options.copies"));

  // Letters do not reach a number field; Enter is the keyboard's Done.
  driver.type("x7");
  // The number pad field drops letters, so only digits reach the text.
  EXPECT_EQ(editor->textField()->text(), "3");
  driver.type("7");
  driver.pressReturn();
  settle();
  // Typing 7 after the kept 3 gives 37, confirmed by Return.
  EXPECT_EQ(profile().copies(), 37);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  // Back leaves the value as it was.
  tapRow(0, 7);
  driver.type("1");
  ASSERT_TRUE(driver.tap("titlebar_back_button"));
  settle();
  // Leaving by Back does not apply the typed 1, so the copies stay at 37.
  EXPECT_EQ(profile().copies(), 37);
}

TEST_F(PrintSettingsChoicesTest, AnotherProtocolSelectsTheGroupedPrinterAndThePreviewPopsBack) {
  auto lpd = add("10.0.0.7:515", "_printer._tcp.");
  // Only printers on the selected printer's host are offered as other protocols.
  add("10.0.0.8:631", "_ipp._tcp.");  // another host: not offered
  auto manager = std::make_shared<PrintManager>();
  globals.get().printManager = manager;
  auto provider = std::make_shared<test::FakePageProvider>();
  manager->setPageProvider(provider);
  auto preview = std::make_shared<PrintPreviewController>();
  preview->setPageProvider(provider);
  auto main = AppNavigation::makeMainNavigation(preview);
  showAsRoot(main);
  settle();
  navigation = std::dynamic_pointer_cast<CustomNavigationController>(main);
  ASSERT_TRUE(navigation);
  settings = preview->settingsController();
  // Scrolling brings the printer rows, which sit below the pages, into view.
  driver.wheel({187, 400}, 0, 2000);  // the printer rows sit below the pages

  // Selection posts are counted from here, so only this test's picks are compared.
  const int posts = selectionPosts;
  tapRow(1, 1);
  auto protocols = listItems();
  EXPECT_EQ(protocols, (std::vector<std::string>{"Data Stream (recommended)", "LPD"}));
  EXPECT_EQ(top<SettingValuesController>()->selectedIndex(), 0);

  // The protocol already in use changes nothing.
  pick("Data Stream (recommended)");
  EXPECT_EQ(list().selectedPrinter(), printer);
  // Choosing the protocol already in use selects nothing and posts nothing.
  EXPECT_EQ(selectionPosts, posts);

  tapRow(1, 1);
  pick("LPD");
  EXPECT_EQ(list().selectedPrinter(), lpd);
  // Picking LPD selects the grouped printer and posts exactly one selection.
  EXPECT_EQ(selectionPosts, posts + 1);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(settings->row(1, 1).value, "LPD");
  EXPECT_EQ(shown(1, 1), "LPD");
}

TEST_F(PrintSettingsChoicesTest, InWizardModeListsAndTheChooserAreWrappedButEditorsAreNot) {
  std::vector<std::string> wrapped;
  // The wrapper records each inner screen's title and returns a screen titled after it, so a
  // wrapped screen shows on top with that title.
  PrintSettingsController::setWizardWrapper([&](std::shared_ptr<ui::ViewController> inner) {
    wrapped.push_back(inner->title());
    auto wrapper = std::make_shared<CustomViewController>();
    wrapper->setTitle("wrapped " + inner->title());
    return wrapper;
  });
  open();
  settings->setWizard(true);
  tapRow(0, 3);
  EXPECT_EQ(navigation->topViewController()->title(), "wrapped " + localized("options.bin"));
  navigation->popViewControllerAnimated(true);
  settle();
  // Row 6 opens an editor, which stays unwrapped and adds nothing to the record.
  tapRow(0, 6);
  EXPECT_TRUE(top<EditingViewController>());
  navigation->popViewControllerAnimated(true);
  settle();
  tapRow(1, 0);
  // Two wraps: the bin list and the driver chooser opened from row 0 of section 1.
  EXPECT_EQ(wrapped.size(), 2u);
  // The wrapper is cleared so later tests show their screens unwrapped.
  PrintSettingsController::setWizardWrapper({});
}

}  // namespace
}  // namespace quorlane
