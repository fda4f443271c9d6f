// The set-up wizard on a headless phone: its page frame, the way through the
// discovery pages, the test print and its result, and the one-time prompt.

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "WizardFixture.h"
#include "app/menu/MainMenuController.h"
#include "connectivity/discovery/WiFiReachability.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/LinkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "printing/drivers/AirPrint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXProfile.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/settings/PrintSettingsController.h"
#include "screens/views/RadioGroup.h"
#include "screens/wizard/WizardCompletedController.h"
#include "screens/wizard/WizardComputerController.h"
#include "screens/wizard/WizardController.h"
#include "screens/wizard/WizardMacController.h"
#include "screens/wizard/WizardTestPageController.h"
#include "screens/wizard/WizardTestPageResultController.h"
#include "screens/wizard/WizardWifiController.h"
#include "screens/wizard/WizardWifiNoPrinterController.h"
#include "screens/wizard/WizardWifiPrintersController.h"
#include "screens/wizard/WizardWrapperController.h"

namespace quorlane {
namespace {

struct OfflineWizardTest : WizardFixture {
  OfflineWizardTest() : WizardFixture(false) {}
};
using WizardTest = WizardFixture;

TEST_F(OfflineWizardTest, JoiningWifiMovesOnOnlyFromTheTopAndEveryWayBackEndsOnTheFirstPage) {
  open();
  auto* wifi = top<WizardWifiController>();
  ASSERT_NE(wifi, nullptr);
  EXPECT_EQ(wifi->btnBack(), nullptr);

  setConnected(true);
  auto* printers = top<WizardWifiPrintersController>();
  ASSERT_NE(printers, nullptr);
  EXPECT_FALSE(printers->emptyLabel()->isHidden());
  EXPECT_EQ(printers->btnBack(), nullptr);

  // Covered by later pages, the Wi-Fi page stacks nothing on top of them.
  next(*printers);
  auto* noPrinter = top<WizardWifiNoPrinterController>();
  ASSERT_NE(noPrinter, nullptr);
  setConnected(false);
  setConnected(true);
  EXPECT_EQ(top<WizardWifiNoPrinterController>(), noPrinter);

  // Check Wi-Fi returns to the page the wizard opened with.
  EXPECT_FALSE(noPrinter->btnNext()->isEnabled());
  choose(*noPrinter->radioGroup(), "wizard.wifi-no-printer.option.check-wifi");
  next(*noPrinter);
  EXPECT_NE(top<WizardWifiController>(), nullptr);
  EXPECT_EQ(pages().viewControllers().size(), 1u);

  // Through the computer page to the Mac page, whose text names the site
  // and whose Next also starts over; Back returns to the computer page.
  ASSERT_TRUE(driver.tap(top<WizardWifiController>()->btnNext().get()));
  next(*top<WizardWifiPrintersController>());
  noPrinter = top<WizardWifiNoPrinterController>();
  choose(*noPrinter->radioGroup(), "wizard.wifi-no-printer.option.computer");
  next(*noPrinter);
  auto* computer = top<WizardComputerController>();
  ASSERT_NE(computer, nullptr);
  choose(*computer->radioGroup(), "wizard.computer.option.mac");
  next(*computer);
  auto* mac = top<WizardMacController>();
  ASSERT_NE(mac, nullptr);
  EXPECT_NE(driver.findAll([](const ui::View& v) {
                auto* label = dynamic_cast<const ui::Label*>(&v);
                return label && label->text().find("www.quorlane.com") != std::string::npos;
              }).size(),
            0u);
  ASSERT_TRUE(driver.tap(mac->btnBack().get()));
  EXPECT_EQ(top<WizardComputerController>(), computer);
  next(*computer);
  next(*top<WizardMacController>());
  EXPECT_NE(top<WizardWifiController>(), nullptr);
  EXPECT_EQ(pages().viewControllers().size(), 1u);
}

TEST_F(WizardTest, ButtonsAreSizedFromTheirTitlesWithinTheBar) {
  struct Case {
    std::string next, back;
    double nextWidth, backWidth;
  };
  double bar = ui::DeviceProfile::phone().size.width;
  double longWidth = bar - 50 - 20 + 40;  // all the room left, Back not yet there
  const Case cases[] = {
      {"Next", "Back", 120, 120},
      {std::string(200, 'W'), "Back", longWidth, bar - 50 - 20 - longWidth + 40},
  };
  for (const auto& c : cases) {
    auto page = std::make_shared<WizardPageController>();
    showAsRoot(page);
    page->addNextButton(c.next);
    page->addBackButton(c.back);
    EXPECT_EQ(page->btnNext()->width(), c.nextWidth) << c.next;
    EXPECT_EQ(page->btnBack()->width(), c.backWidth) << c.next;
    EXPECT_EQ(page->btnNext()->frame().maxX(), bar - 10);
    EXPECT_EQ(page->buttonView()->height(), 50);
  }
}

TEST_F(WizardTest, TestPagePrintsOnlyForAPrinterAndFollowsOnlyItsOwnJob) {
  open();
  auto* printers = top<WizardWifiPrintersController>();
  ASSERT_NE(printers, nullptr);
  auto printer = add("127.0.0.1:9", "_pdl-datastream._tcp.");
  printer->setOnline(false);
  NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS");
  driver.runUntilIdle();
  EXPECT_TRUE(printers->emptyLabel()->isHidden());
  ASSERT_TRUE(driver.tap(*printers->tableView(), {0, 0}));
  auto* test = top<WizardTestPageController>();
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(list().selectedPrinter(), printer);

  // A paper change goes through a wrapped list with a Back bar.
  ASSERT_TRUE(driver.tap(*test->settingsController()->tableView(), {0, 0}));
  auto* wrapper = top<WizardWrapperController>();
  ASSERT_NE(wrapper, nullptr);
  ASSERT_TRUE(driver.tap(wrapper->btnBack().get()));
  EXPECT_EQ(top<WizardTestPageController>(), test);

  // An offline printer refuses: the page stays with the print manager's text.
  auto& manager = *globals.get().printManager;
  manager.setExcludedPages({1});
  choose(*test->radioGroup(), "wizard.test-print.option.print");
  next(*test);
  EXPECT_EQ(top<WizardTestPageController>(), test);
  EXPECT_EQ(alerts->messages, std::vector<std::string>{localized("options.printer-offline")});
  // The refused test print gives the preview's page choice back as it was.
  EXPECT_EQ(manager.excludedPages(), std::vector<int64_t>{1});

  // Another job's end is not the test page's.
  NotificationCenter::defaultCenter().post(PrintManager::kPrintFinishedNotification, &manager);
  EXPECT_EQ(top<WizardTestPageController>(), test);

  // Skip goes to the completion page, which names the printer and closes.
  choose(*test->radioGroup(), "wizard.test-print.option.skip");
  next(*test);
  auto* done = top<WizardCompletedController>();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->btnBack(), nullptr);
  EXPECT_NE(driver.findAll([&](const ui::View& v) {
                auto* label = dynamic_cast<const ui::Label*>(&v);
                return label && label->text().find(*printer->title()) != std::string::npos;
              }).size(),
            0u);
}

TEST_F(WizardTest, ResultPageHoldsOneChoiceAcrossItsTwoGroups) {
  open();
  auto result = std::make_shared<WizardTestPageResultController>();
  pages().pushViewController(result, false);
  driver.runUntilIdle();
  EXPECT_FALSE(result->btnNext()->isEnabled());
  choose(*result->radioGroup(), "wizard.test-print-result.option.good-page");
  choose(*result->radioGroup2(), "wizard.test-print-result.option.computer");
  EXPECT_EQ(result->radioGroup()->selectedIndex(), RadioGroup::kNoSelection);
  EXPECT_EQ(result->radioGroup2()->selectedIndex(), 0);
  next(*result);
  EXPECT_NE(top<WizardComputerController>(), nullptr);

  pages().popViewControllerAnimated(false);
  choose(*result->radioGroup2(), "wizard.test-print-result.option.computer");
  choose(*result->radioGroup(), "wizard.test-print-result.option.good-page");
  next(*result);
  EXPECT_NE(top<WizardCompletedController>(), nullptr);
}

TEST_F(WizardTest, TallPhonesGetTheHighButtonBar) {
  ui::Device::current().setProfile(ui::DeviceProfile::phoneTall());
  struct PhoneAgain {
    ~PhoneAgain() { ui::Device::current().setProfile(ui::DeviceProfile::phone()); }
  } phoneAgain;
  auto page = std::make_shared<WizardPageController>();
  showAsRoot(page);
  EXPECT_EQ(page->buttonView()->height(), 90);
  EXPECT_EQ(page->scrollView()->frame().maxY(), page->buttonView()->frame().minY());
}

TEST_F(WizardTest, MainMenuOffersTheWizardOnceWhenPrintersAppearWithoutASelection) {
  auto menu = std::make_shared<MainMenuController>();
  showAsRoot(menu);
  // The print service's built-in entry is no printer found.
  AirPrint::sharedAirPrint()->configureAirPrint();
  NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS");
  driver.runUntilIdle();
  EXPECT_FALSE(globals.get().settings->displayedWizardPrompt());
  EXPECT_EQ(driver.currentAlert(), nullptr);

  // A printer found while another screen is in front: not over that screen.
  add("10.0.0.9:631", "_ipp._tcp.");
  bool shown = false;
  menu->presentViewController(std::make_shared<ui::ViewController>(), false, [&] { shown = true; });
  driver.runUntilIdle();
  ASSERT_TRUE(shown);
  NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS");
  driver.runUntilIdle();
  EXPECT_FALSE(globals.get().settings->displayedWizardPrompt());
  EXPECT_EQ(driver.currentAlert(), nullptr);
  bool closed = false;
  menu->dismissViewControllerAnimated(false, [&] { closed = true; });
  driver.runUntilIdle();
  ASSERT_TRUE(closed);

  // Back on the main menu, the next update offers it.
  // Discovery posts from its own thread; the prompt waits for the main one.
  std::thread([] { NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS"); }).join();
  driver.runUntilIdle();
  EXPECT_TRUE(globals.get().settings->displayedWizardPrompt());
  ASSERT_TRUE(driver.answerAlert(localized("wizard.prompt.ok")));
  driver.runUntilIdle();
  EXPECT_NE(dynamic_cast<CustomNavigationController*>(
                dynamic_cast<ModalViewController*>(presenter->topModalController())->contentController().get()),
            nullptr);

  // Never again.
  NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS");
  driver.runUntilIdle();
  EXPECT_FALSE(driver.answerAlert(localized("wizard.prompt.ok")));
}

}  // namespace
}  // namespace quorlane
