// The button-grid main menu and its tablet root: where the buttons go on
// each device and orientation, the printer row and button following the
// selection, and the tablet root's strip and column beside the detail.

#include <gtest/gtest.h>

#include <thread>

#include "app/CaptionCheck.h"
#include "app/grid/HXMainMenuController.h"
#include "app/grid/HXRootViewControllerIPad.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/ScreenFixture.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/printers/HXPrintersController.h"
#include "screens/printers/RecentPrintersController.h"

namespace quorlane {
namespace {

// Every device and orientation the menu is laid out for, and where its
// buttons land there (in the scroll view).
struct LayoutCase {
  const char* name;
  ui::DeviceProfile profile;
  std::vector<ui::Rect> sources;  // photos, contacts, web, e-mails, shared, clipboard, Gmail
  ui::Rect printers;              // the tablet's button or the phone's row
  ui::Size content;
};

std::vector<LayoutCase> layoutCases() {
  // The phone's columns: 375 / 2 - 15 = 172.5 wide at 10 and 192.5.
  const double c = 172.5;
  return {
      {"phone", ui::DeviceProfile::phone(),
       {{10, 10, c, 80}, {c + 20, 10, c, 80}, {10, 95, c, 80}, {c + 20, 95, c, 80}, {10, 180, c, 80},
        {c + 20, 180, c, 80}, {10, 265, c, 80}},
       {10, 370, 355, 46}, {375, 498}},
      // The strip under the detail, 120 high; it scrolls sideways.
      {"tablet_portrait", ui::DeviceProfile::tablet(),
       {{10, 20, 160, 80}, {175, 20, 160, 80}, {340, 20, 160, 80}, {505, 20, 160, 80}, {670, 20, 160, 80},
        {835, 20, 160, 80}, {1000, 20, 160, 80}},
       {1175, 20, 160, 80}, {1345, 120}},
      // The column beside the detail, 200 wide.
      {"tablet_landscape", ui::DeviceProfile::tabletLandscape(),
       {{20, 10, 160, 80}, {20, 95, 160, 80}, {20, 180, 160, 80}, {20, 265, 160, 80}, {20, 350, 160, 80},
        {20, 435, 160, 80}, {20, 520, 160, 80}},
       {20, 622, 160, 80}, {200, 712}},
  };
}

class GridFixture : public ScreenFixture {
 protected:
  explicit GridFixture(const ui::DeviceProfile& profile) : ScreenFixture(profile) {
    std::filesystem::remove(HXPrinterList::path());
    globals.get().printerList = std::make_shared<HXPrinterList>();
  }

  // The phone's menu in the application's navigation container, or the
  // tablet's root with its menu.
  std::shared_ptr<HXMainMenuController> open() {
    if (DeviceTraits::isTablet()) {
      root = std::make_shared<HXRootViewControllerIPad>();
      showAsRoot(root);
      return root->hxMenuController();
    }
    auto menu = std::make_shared<HXMainMenuController>();
    navigation = std::make_shared<MainNavigationController>(menu);
    showAsRoot(navigation);
    return menu;
  }

  std::shared_ptr<HXPrinter> addPrinter(const std::string& title) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setType(1);
    printer->setAddress("10.0.0.7:631");
    printer->setProtocol("_ipp._tcp.");
    printer->setTitle(title);
    printer->setPublicId(title);
    printer->setOnline(true);
    globals.get().printerList->addPrinter(printer);
    return printer;
  }

  std::shared_ptr<HXRootViewControllerIPad> root;
  std::shared_ptr<MainNavigationController> navigation;
};

class GridLayoutTest : public GridFixture, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  GridLayoutTest() : GridFixture(GetParam().profile) {}
};

TEST_P(GridLayoutTest, ButtonsLandWhereTheProfileSays) {
  const LayoutCase& expected = GetParam();
  auto menu = open();
  driver.runUntilIdle();
  for (int i = 0; i < HXMainMenuController::kSourceCount; ++i) {
    EXPECT_EQ(menu->button(HXMainMenuController::Source(i))->frame(), expected.sources[size_t(i)]) << "button " << i;
  }
  bool tablet = menu->btnPrintersIpad() != nullptr;
  EXPECT_EQ(tablet, menu->btnPrinter() == nullptr);
  EXPECT_EQ(tablet ? menu->btnPrintersIpad()->frame() : menu->btnPrinter()->frame(), expected.printers);
  EXPECT_EQ(menu->scrollView()->contentSize(), expected.content);
  if (!tablet) {
    EXPECT_EQ(menu->cellPrinter()->frame(), (ui::Rect{1, 1, 353, 44}));
  }
}

// The printers menu's captions show whole inside their cells and section
// headers, as it opens and, on the tablet, once turned the other way.
TEST_P(GridLayoutTest, PrintersMenuCaptionsShowWholeInTheirCells) {
  auto menu = open();
  HXPrintersController* printers = nullptr;
  if (DeviceTraits::isTablet()) {
    auto split = std::dynamic_pointer_cast<HXCustomSplitViewController>(root->detailNavigationController()->rootViewController());
    ASSERT_TRUE(split);
    printers = dynamic_cast<HXPrintersController*>(split->menuController().get());
  } else {
    ASSERT_TRUE(driver.tap(menu->btnPrinter().get()));
    driver.advance(0.5);
    printers = dynamic_cast<HXPrintersController*>(navigation->topViewController().get());
  }
  ASSERT_NE(printers, nullptr);
  driver.advance(0.5);
  EXPECT_EQ(test::cutCaptions(*printers->tableView(), GetParam().name), std::vector<std::string>{});
  if (!DeviceTraits::isTablet()) return;
  const bool upright = GetParam().profile.orientation == ui::InterfaceOrientation::Portrait;
  driver.rotate(upright ? ui::InterfaceOrientation::LandscapeLeft : ui::InterfaceOrientation::Portrait);
  driver.advance(0.5);
  EXPECT_EQ(test::cutCaptions(*printers->tableView(), std::string(GetParam().name) + ", turned"),
            std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Profiles, GridLayoutTest, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class TabletRootTest : public GridFixture {
 protected:
  TabletRootTest() : GridFixture(ui::DeviceProfile::tablet()) {}
};

TEST_F(TabletRootTest, StripInPortraitColumnUnderABandInLandscape) {
  auto menu = open();
  auto& detail = root->detailNavigationController();
  ASSERT_TRUE(detail);
  // The first content is the recent printers beside the printers menu.
  auto split = std::dynamic_pointer_cast<HXCustomSplitViewController>(detail->rootViewController());
  ASSERT_TRUE(split);
  EXPECT_TRUE(std::dynamic_pointer_cast<RecentPrintersController>(split->detailController()));
  EXPECT_TRUE(std::dynamic_pointer_cast<HXPrintersController>(split->menuController()));
  EXPECT_TRUE(detail->showHelpButton());

  EXPECT_EQ(frameOf(menu->view()), (ui::Rect{0, 904, 768, 120}));
  EXPECT_EQ(frameOf(root->lineView1()), (ui::Rect{0, 903, 768, 1}));
  EXPECT_EQ(root->lineView2()->frame(), ui::Rect{});
  EXPECT_EQ(frameOf(detail->view()), (ui::Rect{0, 0, 768, 903}));

  driver.rotate(ui::InterfaceOrientation::LandscapeLeft);
  driver.advance(0.5);
  EXPECT_EQ(frameOf(menu->view()), (ui::Rect{0, 44, 200, 724}));
  EXPECT_EQ(frameOf(root->lineView1()), (ui::Rect{0, 43, 200, 1}));
  EXPECT_EQ(frameOf(root->lineView2()), (ui::Rect{200, 0, 1, 768}));
  EXPECT_EQ(frameOf(detail->view()), (ui::Rect{201, 0, 823, 768}));
  // The detail's bar starts at the top; above the column the root's grey shows.
  EXPECT_EQ(frameOf(detail->navigationBar()).y(), 0);
  gfx::Image screen = driver.render();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen.pixel(100, 20), 0xFFF8F8F8u);
}

TEST_F(TabletRootTest, PrintersButtonNamesTheSelectionAndANewDetailReplacesTheOld) {
  auto menu = open();
  EXPECT_EQ(menu->btnPrintersIpad()->displayText(), localized("printers.title.hx"));
  globals.get().printerList->setSelectedPrinter(nullptr);
  driver.runUntilIdle();
  EXPECT_EQ(menu->btnPrintersIpad()->displayText(), "Printers");
  auto printer = addPrinter("Office Laser");
  globals.get().printerList->setSelectedPrinter(printer);
  driver.runUntilIdle();
  EXPECT_EQ(menu->btnPrintersIpad()->displayText(), "Office Laser");

  auto first = root->detailNavigationController();
  auto page = screen("Page");
  menu->pushDetailController(page);
  driver.runUntilIdle();
  auto& second = root->detailNavigationController();
  EXPECT_NE(second, first);
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_EQ(first->parentViewController(), nullptr);
  EXPECT_EQ(second->rootViewController(), page);
  EXPECT_EQ(page->customNavigationController(), second);
}

class PhoneGridTest : public GridFixture {
 protected:
  PhoneGridTest() : GridFixture(ui::DeviceProfile::phone()) {}
};

TEST_F(PhoneGridTest, PrinterRowShowsTheSelectionAndOpensThePrintersMenu) {
  auto printer = addPrinter("Office Laser");
  globals.get().printerList->setSelectedPrinter(printer);
  auto menu = open();
  auto& cell = menu->cellPrinter();
  EXPECT_EQ(cell->textLabel()->text(), "Office Laser");
  EXPECT_FALSE(cell->isUserInteractionEnabled());

  // The selection changing on a worker thread reaches the row on the main thread.
  std::thread([&] { globals.get().printerList->setSelectedPrinter(nullptr); }).join();
  driver.runUntilIdle();
  EXPECT_NE(cell->textLabel()->text(), "Office Laser");

  // Pressed: grey; a finger that leaves the row restores it and opens nothing.
  ui::Point inside = driver.frameInWindow(menu->btnPrinter().get()).center();
  driver.touchDown(inside);
  EXPECT_EQ(cell->backgroundColor(), ui::Color::rgb255(230, 230, 230));
  driver.touchMove({inside.x, inside.y + 300});
  driver.touchUp({inside.x, inside.y + 300});
  EXPECT_EQ(cell->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  ASSERT_TRUE(driver.tap(menu->btnPrinter().get()));
  driver.advance(0.5);
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<HXPrintersController>(navigation->topViewController()));
  EXPECT_EQ(cell->backgroundColor(), ui::Color::whiteColor());
}

}  // namespace
}  // namespace quorlane
