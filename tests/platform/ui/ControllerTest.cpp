// View controllers: lazy views, appearance calls, child controllers and
// modal presentation whose completion runs exactly once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {
namespace {

// Records what happens to it.
class Screen : public ViewController {
 public:
  explicit Screen(std::string name) : name_(std::move(name)) { setTitle(name_); }
  // Lifecycle callbacks in the order they arrived.
  std::vector<std::string> calls;
  double widthAtLoad = 0;
  void viewDidLoad() override {
    calls.push_back("load");
    // Reading the width inside viewDidLoad captures the size the view was given when it loaded.
    widthAtLoad = view()->width();
  }
  void viewWillAppear(bool) override { calls.push_back("willAppear"); }
  void viewDidAppear(bool) override { calls.push_back("didAppear"); }
  void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
  void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }

 private:
  std::string name_;
};

using Calls = std::vector<std::string>;

class ControllerTest : public UiFixture {
 protected:
  std::shared_ptr<Screen> root = std::make_shared<Screen>("root");
  void SetUp() override { driver.setRootViewController(root); }
};

TEST_F(ControllerTest, LoadsTheViewOnceAtScreenSize) {
  auto screen = std::make_shared<Screen>("lazy");
  EXPECT_FALSE(screen->isViewLoaded());
  screen->view();
  // The second access reuses the loaded view, so viewDidLoad runs only once.
  screen->view();
  EXPECT_EQ(screen->calls, Calls{"load"});
  // The view is sized to the screen at load, 375 wide here, although this controller is never
  // shown in this test.
  EXPECT_EQ(screen->widthAtLoad, 375);
}

TEST_F(ControllerTest, PresentsAndDismissesWithOneCompletionEach) {
  auto modal = std::make_shared<Screen>("modal");
  int presented = 0, dismissed = 0;
  // Clears the root's calls from being installed in SetUp, so that only the calls caused by this
  // presentation remain.
  root->calls.clear();
  root->presentViewController(modal, true, [&] { ++presented; });
  EXPECT_EQ(root->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), root.get());
  // True right after the call, before the 0.3 s transition has run.
  EXPECT_TRUE(modal->isBeingPresented());
  driver.advance(0.3);
  EXPECT_EQ(presented, 1);
  // A modal fills the whole window.
  EXPECT_EQ(modal->view()->frame(), driver.window().bounds());
  EXPECT_EQ(modal->calls, (Calls{"load", "willAppear", "didAppear"}));
  EXPECT_EQ(root->calls, (Calls{"willDisappear", "didDisappear"}));

  // The modal closes itself through its presenter.
  modal->dismissViewControllerAnimated(true, [&] { ++dismissed; });
  driver.advance(0.3);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(modal->view()->superview(), nullptr);
  // The extra second checks that neither completion runs a second time.
  driver.advance(1);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(dismissed, 1);
}

TEST_F(ControllerTest, DismissingNothingCompletesAtOnce) {
  int calls = 0;
  root->dismissViewControllerAnimated(true, [&] { ++calls; });
  // With nothing presented, the completion runs before the call returns.
  EXPECT_EQ(calls, 1);
}

TEST_F(ControllerTest, RefusedPresentationsStillComplete) {
  auto first = std::make_shared<Screen>("first"), second = std::make_shared<Screen>("second");
  int calls = 0;
  root->presentViewController(first, true, [&] { ++calls; });
  // A second presentation while the first slides in is refused.
  root->presentViewController(second, true, [&] { ++calls; });
  // The refused second presentation completes at once, and the first completes after its 0.3 s
  // transition, which makes 2.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(root->presentedViewController(), first);
  driver.advance(0.3);
  EXPECT_EQ(calls, 2);
  // The refused controller is never linked to a presenter.
  EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(ControllerTest, CompletionMayPresentAgain) {
  auto first = std::make_shared<Screen>("first"), second = std::make_shared<Screen>("second");
  root->presentViewController(first, false, [&] {
    first->dismissViewControllerAnimated(false, [&] { root->presentViewController(second, false); });
  });
  // Every step is non-animated, so the whole chain runs within this advance, and first's view
  // leaves the window before second's view joins it.
  driver.advance(1);
  EXPECT_EQ(root->presentedViewController(), second);
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_EQ(second->view()->superview(), &driver.window());
}

TEST_F(ControllerTest, ChildControllersJoinAndLeave) {
  auto child = std::make_shared<Screen>("child");
  root->addChildViewController(child);
  EXPECT_EQ(child->parentViewController(), root.get());
  ASSERT_EQ(root->childViewControllers().size(), 1u);
  child->removeFromParentViewController();
  EXPECT_EQ(child->parentViewController(), nullptr);
  EXPECT_TRUE(root->childViewControllers().empty());
  // A presentation from a child goes through the controller that holds it.
  root->addChildViewController(child);
  auto modal = std::make_shared<Screen>("modal");
  child->presentViewController(modal, false);
  // The presenting controller is the parent, root, not the child that made the call.
  EXPECT_EQ(modal->presentingViewController(), root.get());
}

TEST_F(ControllerTest, NavigationPushesAndPops) {
  auto first = std::make_shared<Screen>("first");
  auto nav = std::make_shared<NavigationController>(first);
  driver.setRootViewController(nav);
  auto second = std::make_shared<Screen>("second");
  nav->pushViewController(second, true);
  driver.advance(0.3);
  EXPECT_EQ(nav->topViewController(), second.get());
  EXPECT_EQ(second->navigationController(), nav.get());
  EXPECT_NE(driver.find("second"), nullptr);
  // Only the top controller's view stays in the tree.
  EXPECT_EQ(first->view()->superview(), nullptr);
  // The pushed screen gets a Back button, which goes away again after the pop.
  ASSERT_TRUE(driver.tap("Back"));
  driver.advance(0.3);
  EXPECT_EQ(nav->topViewController(), first.get());
  EXPECT_EQ(second->parentViewController(), nullptr);
  EXPECT_EQ(driver.find("Back"), nullptr);
}

}  // namespace
}  // namespace quorlane::ui

#include "platform/ui/FilePickerController.h"
#include "support/TempDir.h"

namespace quorlane::ui {
namespace {

TEST_F(ControllerTest, FilePickerHandsOverTheChosenFilesAfterClosing) {
  test::TempDir pictures("ui-pictures");
  // Three image files and one text file, so the test can check which ones the picker lists.
  for (const char* name : {"a.jpg", "b.PNG", "notes.txt", "c.gif"}) test::writeFile(pictures.path() / name, "x");
  // Points the picker at the temporary folder for the scope of this test.
  test::ScopedEnv env("QUORLANE_PICTURES", pictures.path().string());
  std::vector<std::filesystem::path> picked;
  int calls = 0;
  auto picker = FilePickerController::imagePicker([&](std::vector<std::filesystem::path> paths) {
    picked = std::move(paths);
    ++calls;
  });
  root->presentViewController(picker, true);
  driver.advance(0.3);
  // notes.txt is left out while b.PNG is listed, so the extension match ignores case.
  EXPECT_EQ(driver.find("notes.txt"), nullptr);
  ASSERT_TRUE(driver.tap("b.PNG"));
  ASSERT_TRUE(driver.tap("c.gif"));
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_EQ(calls, 0);  // only once the picker has closed
  driver.advance(0.3);
  // The handler runs once, after the 0.3 s close.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(picked, (std::vector<std::filesystem::path>{pictures.path() / "b.PNG", pictures.path() / "c.gif"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);

  root->presentViewController(FilePickerController::imagePicker([&](auto paths) { picked = paths; }), false);
  driver.advance(0.1);
  driver.tap("a.jpg");
  driver.tap("Cancel");
  driver.advance(0.3);
  // picked held two paths before this, so empty here means Cancel ran the handler with an empty
  // list and dropped the a.jpg choice.
  EXPECT_TRUE(picked.empty());
}

}  // namespace
}  // namespace quorlane::ui
