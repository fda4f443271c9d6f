// The printer button of the main navigation bar follows the selected printer.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/ScreenFixture.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/controls/NavbarPrintersGraphicButton.h"

namespace quorlane {
namespace {

// Only the type, id and title vary between the printers these tests build. Address and driver stay
// fixed because the checks look only at the bar's icon and label.
std::shared_ptr<HXPrinter> printer(const std::string& id, int32_t type, const std::string& title) {
  auto p = std::make_shared<HXPrinter>();
  p->setType(type);
  p->setPublicId(id);
  p->setTitle(title);
  p->setAddress("10.0.0.9:9100");
  p->setDriver("Generic PCL,0,pcl");
  return p;
}

class PrinterButtonTest : public ScreenFixture {
 protected:
  void SetUp() override {
    // Deletes whatever is at HXPrinterList::path() before a fresh list is made, so each test
    // starts from the same on-disk state.
    std::filesystem::remove(HXPrinterList::path());
    globals.get().printerList = std::make_shared<HXPrinterList>();
    menu = std::make_shared<CustomViewController>();
    menu->setTitle("Menu");
    navigation = std::make_shared<MainNavigationController>(menu);
    showAsRoot(navigation);
  }
  void select(const std::shared_ptr<HXPrinter>& p) {
    auto& list = globals.get().printerList;
    // A null printer is only selected, never added, which is how the last step of the first test
    // clears the selection.
    if (p) list->addPrinter(p);
    list->setSelectedPrinter(p);
    // Runs pending work before returning, so every check after select sees the bar as it is after
    // the change.
    driver.runUntilIdle();
  }
  std::string icon() const { return navigation->ivPrinter()->image()->name(); }

  std::shared_ptr<CustomViewController> menu;
  std::shared_ptr<MainNavigationController> navigation;
};

TEST_F(PrinterButtonTest, ShowsTheSelectedPrinterWithItsTransportIcon) {
  auto& button = navigation->printerButton();
  // On the 375-point phone the button is 242 wide and ends 5 points from the right edge: x = 375 -
  // 247 = 128.
  EXPECT_EQ(frameOf(button), (ui::Rect{375 - 247, 5, 242, 34}));
  EXPECT_TRUE(navigation->titleLabel()->isHidden());  // the button takes the phone's bar
  // With nothing selected, the button shows the "Printers" label and the arrow, and neither the
  // printer label nor its icon.
  EXPECT_EQ(driver.find("Printers"), navigation->manageLabel().get());
  EXPECT_TRUE(driver.isOnScreen(navigation->ivArrow().get()));
  EXPECT_FALSE(driver.isOnScreen(navigation->printerLabel().get()));
  EXPECT_FALSE(driver.isOnScreen(navigation->ivPrinter().get()));

  select(printer("bt", HXPrinter::kTypeBluetooth, "Receipt printer"));
  EXPECT_EQ(driver.find("Receipt printer"), navigation->printerLabel().get());
  EXPECT_FALSE(driver.isOnScreen(navigation->manageLabel().get()));
  EXPECT_TRUE(driver.isOnScreen(navigation->ivPrinter().get()));
  EXPECT_EQ(icon(), "titlebar_bt_icon");

  // Wi-Fi, SMB and Inet printers all get the same icon. Each loop pass gives its printer its own
  // id ("p" plus the type), so every one is added as a separate printer.
  for (int32_t type : {HXPrinter::kTypeWiFi, HXPrinter::kTypeSmb, HXPrinter::kTypeInet}) {
    select(printer("p" + std::to_string(type), type, "Office"));
    EXPECT_EQ(icon(), "titlebar_wifi_icon");
    EXPECT_EQ(navigation->printerLabel()->text(), "Office");
  }

  // Clearing the selection brings back the "Printers" label and hides the printer's title.
  select(nullptr);
  EXPECT_TRUE(driver.isOnScreen(navigation->manageLabel().get()));
  EXPECT_FALSE(driver.isOnScreen(navigation->printerLabel().get()));
}

TEST_F(PrinterButtonTest, TheButtonOpensTheSetUpHubModally) {
  std::shared_ptr<ui::ViewController> hub;
  // The maker is static, so it is set just for this tap and reset to empty afterwards; otherwise
  // later tests would still build this controller. The lambda keeps what it built in hub, so the
  // test can compare it with what was presented.
  MainNavigationController::setSetupPrinterControllerMaker([&] {
    hub = std::make_shared<CustomViewController>();
    hub->setTitle("Set up");
    return hub;
  });
  ASSERT_TRUE(driver.tap(navigation->printerButton().get()));
  // The 0.3 s advance lets the modal presentation finish before the presenter is inspected.
  driver.advance(0.3);
  MainNavigationController::setSetupPrinterControllerMaker({});
  auto* container = dynamic_cast<ModalViewController*>(presenter->topModalController());
  ASSERT_NE(container, nullptr);
  // The hub is not presented bare: it sits in a CustomNavigationController inside the modal
  // container, whose bar then shows the hub's title.
  auto modal = std::dynamic_pointer_cast<CustomNavigationController>(container->contentController());
  ASSERT_TRUE(modal);
  EXPECT_EQ(modal->topViewController(), hub);
  EXPECT_EQ(driver.find("Set up"), modal->titleLabel().get());
}

}  // namespace
}  // namespace quorlane
