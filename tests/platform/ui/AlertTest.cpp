// Alerts and action sheets: delegate indexes, handlers after closing, text
// fields, queueing, and dismissals that come twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/CapturingLogSink.h"

namespace quorlane::ui {
namespace {

// Implements both delegates so that alerts and sheets log into one list, with alert lines carrying
// the view's tag and the button index as "tag:index".
class Recorder : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  std::vector<std::string> calls;
  void alertView_clickedButtonAtIndex(AlertView& a, int i) override {
    calls.push_back("clicked " + std::to_string(a.tag()) + ":" + std::to_string(i));
  }
  void alertView_didDismissWithButtonIndex(AlertView& a, int i) override {
    calls.push_back("dismissed " + std::to_string(a.tag()) + ":" + std::to_string(i));
  }
  void actionSheet_didDismissWithButtonIndex(ActionSheet&, int i) override {
    calls.push_back("sheet " + std::to_string(i));
  }
};

using Calls = std::vector<std::string>;

class AlertTest : public UiFixture {
 protected:
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  // Each test starts with a fresh root controller installed in the fixture's driver, so alerts and
  // presentations have a window to appear in.
  void SetUp() override { driver.setRootViewController(root); }
};

TEST_F(AlertTest, OldStyleAlertsReportIndexesAndQueueUp) {
  auto first = std::make_shared<AlertView>("No printer", "Configure one?", recorder, "Cancel",
                                           std::vector<std::string>{"Configure"});
  first->setTag(1);
  auto second = std::make_shared<AlertView>("Error", std::nullopt, recorder, "OK");
  second->setTag(2);
  first->show();
  // The second alert queues behind the first instead of replacing it, as the title checks below
  // show.
  second->show();
  ASSERT_NE(driver.currentAlert(), nullptr);
  EXPECT_EQ(*driver.currentAlert()->title, "No printer");
  // With a cancel title given, Cancel takes index 0 and the other titles follow it, so "Configure"
  // is index 1.
  EXPECT_EQ(first->cancelButtonIndex(), 0);
  ASSERT_TRUE(driver.tap("Configure"));  // a real tap on the overlay's button
  // The click callback arrives before the dismiss callback, and both carry the tapped index.
  EXPECT_EQ(recorder->calls, (Calls{"clicked 1:1", "dismissed 1:1"}));
  ASSERT_NE(driver.currentAlert(), nullptr);
  EXPECT_EQ(*driver.currentAlert()->title, "Error");
  EXPECT_TRUE(driver.answerAlert("OK"));
  EXPECT_EQ(driver.currentAlert(), nullptr);
  // Answering the last alert also removes its buttons from the view tree.
  EXPECT_EQ(driver.find("OK"), nullptr);
}

TEST_F(AlertTest, DismissingTwiceOnlyLogs) {
  auto log = test::CapturingLogSink::install();
  auto alert = std::make_shared<AlertView>("Busy", std::nullopt, recorder, "OK");
  alert->show();
  alert->dismissWithClickedButtonIndex(0, true);
  // The second call finds the alert already gone, so the delegate sees one dismissal and the log
  // gets a line about it; tag 0 shows up because no tag was set.
  alert->dismissWithClickedButtonIndex(0, true);
  EXPECT_EQ(recorder->calls, Calls{"dismissed 0:0"});
  EXPECT_TRUE(log->contains("not shown"));
}

TEST_F(AlertTest, AlertControllerRunsTheHandlerAfterClosingWithItsFields) {
  std::string login;
  bool stillShown = true;
  auto alert = AlertController::alertControllerWithTitle("Sign in", "Share \\\\server", AlertControllerStyle::Alert);
  alert->addTextFieldWithConfigurationHandler([](TextField& f) { f.setPlaceholder("User"); });
  alert->addTextFieldWithConfigurationHandler([](TextField& f) { f.setSecureTextEntry(true); });
  alert->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel));
  alert->addAction(AlertAction::actionWithTitle("Login", AlertActionStyle::Default, [&](AlertAction&) {
    login = alert->textFields()[0]->text() + "/" + alert->textFields()[1]->text();
    // Recorded inside the handler: false means the alert was already off screen when the action
    // ran.
    stillShown = driver.currentAlert() != nullptr;
  }));
  int completions = 0;
  root->presentViewController(alert, true, [&] { ++completions; });
  driver.runUntilIdle();
  EXPECT_EQ(completions, 1);
  // Once the presentation completes, root reports no presented controller even though the alert is
  // still up and takes input.
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // The first field has the focus.
  driver.type("guest");
  driver.fillAlert(1, "secret");
  // The second field is secure, so its text cannot be found as a visible string.
  EXPECT_EQ(driver.find("secret"), nullptr);
  // Index 1 picks the second action, Login, whose handler reads both fields.
  driver.answerAlert(1);
  EXPECT_EQ(login, "guest/secret");
  EXPECT_FALSE(stillShown);
}

TEST_F(AlertTest, ActionSheetDismissedWithoutAButtonReportsMinusOne) {
  auto sheet = std::make_shared<ActionSheet>("Share", recorder, "Cancel", std::nullopt,
                                             std::vector<std::string>{"Mail", "Print"});
  // The cancel button comes after the two other titles, so it gets index 2 out of 3.
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  EXPECT_EQ(sheet->numberOfButtons(), 3);
  sheet->showFromRect({10, 10, 40, 40}, root->view().get(), true);
  EXPECT_TRUE(driver.currentAlert()->actionSheet);
  sheet->dismissWithClickedButtonIndex(-1, true);
  // Dismissing with -1 passes -1 to the sheet delegate, and no other call is recorded.
  EXPECT_EQ(recorder->calls, Calls{"sheet -1"});
}

}  // namespace
}  // namespace quorlane::ui

namespace quorlane::ui {
namespace {

// Counts delegate dismissal calls so the test can check that closing is reported exactly once.
class PopoverWatcher : public PopoverControllerDelegate {
 public:
  int dismissed = 0;
  void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
};

TEST(Popover, FloatsNextToItsAnchorAndClosesOnATapOutside) {
  ScopedVirtualClock clock;
  HeadlessDriver driver(DeviceProfile::tabletLandscape());
  auto root = std::make_shared<ViewController>();
  driver.setRootViewController(root);
  auto content = std::make_shared<ViewController>();
  auto popover = std::make_shared<PopoverController>(content);
  auto watcher = std::make_shared<PopoverWatcher>();
  popover->setDelegate(watcher);
  popover->setPopoverContentSize({300, 200});
  // The expected panel is centred on the anchor's midX of 520 (520 - 150 = 370), and its top at 88
  // sits 8 points below the anchor's bottom edge at 80.
  popover->presentPopoverFromRect({500, 40, 40, 40}, root->view().get(), 0, true);
  ASSERT_TRUE(popover->isPopoverVisible());
  Rect panel = driver.frameInWindow(content->view().get());
  EXPECT_EQ(panel, Rect(370, 88, 300, 200));
  // A tap inside the panel keeps it open; only the later tap outside it closes it.
  driver.touchDown(panel.center());
  driver.touchUp(panel.center());
  EXPECT_TRUE(popover->isPopoverVisible());
  driver.touchDown({20, 700});
  driver.touchUp({20, 700});
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(watcher->dismissed, 1);
  // Closing also takes the content view out of the view tree.
  EXPECT_EQ(content->view()->superview(), nullptr);
}

// A turned tablet moves what the popover points at and narrows the window:
// the panel follows its anchor and stays inside the window.
TEST(Popover, FollowsItsAnchorWhenTheTabletTurns) {
  ScopedVirtualClock clock;
  HeadlessDriver driver(DeviceProfile::tabletLandscape());
  auto root = std::make_shared<ViewController>();
  driver.setRootViewController(root);
  // A button at the right end of a bar, as the screens place them.
  auto button = std::make_shared<View>(Rect{950, 10, 40, 40});
  // The flexible left margin keeps the button at the right end when rotation changes the width.
  button->setAutoresizingMask(autoresizing::FlexibleLeftMargin);
  root->view()->addSubview(button);
  auto content = std::make_shared<ViewController>();
  auto popover = std::make_shared<PopoverController>(content);
  popover->setPopoverContentSize({300, 200});
  popover->presentPopoverFromRect(button->bounds(), button.get(), 0, true);
  // Centred on the button's midX of 970, the panel would start at 820, so the expected 716 shows
  // it is pushed left to stay inside the window; the 58 is 8 points under the button's bottom edge
  // at 50.
  EXPECT_EQ(driver.frameInWindow(content->view().get()), Rect(716, 58, 300, 200));
  driver.rotate(InterfaceOrientation::Portrait);
  // After the turn, the button moves with the narrower window and the panel is placed again, still
  // kept inside; turning back restores the first frame.
  EXPECT_EQ(driver.frameInWindow(content->view().get()), Rect(460, 58, 300, 200));
  driver.rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(driver.frameInWindow(content->view().get()), Rect(716, 58, 300, 200));
  EXPECT_TRUE(popover->isPopoverVisible());
}

}  // namespace
}  // namespace quorlane::ui
