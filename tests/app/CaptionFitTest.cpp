// Every caption fits its frame and every button has a name a script can use,
// on the phone and on the tablet, upright and on its side: the first screen,
// every source the main menu opens, the printer set-up hub, every screen its
// rows open and the set-up wizard, each reached by a tap as a user reaches it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/RecordingAlerts.h"
#include "app/menu/MainMenuController.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/containers/RootViewControllerIPad.h"
#include "screens/controls/NavbarPrintersGraphicButton.h"
#include "screens/controls/WizardButton.h"
#include "screens/printers/SetupPrinterController.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// Whether the label shows all of its text: on one line within its width, or
// wrapped within its height and its number of lines.
bool fits(const ui::Label& label) {
  const ui::Rect b = label.bounds();
  const ui::Font font = label.fittedFont();
  constexpr double kSlack = 0.5;
  if (label.numberOfLines() == 1) return font.widthOfText(label.text()) <= b.width() + kSlack;
  double needed = font.sizeOfText(label.text(), {b.width(), 0}).height;
  double room = b.height();
  if (label.numberOfLines() > 0) room = std::min(room, label.numberOfLines() * font.lineHeight());
  return needed <= room + kSlack;
}

ui::ViewController* contentOf(ui::ViewController* top) {
  auto* modal = dynamic_cast<ModalViewController*>(top);
  return modal ? modal->contentController().get() : top;
}

class CaptionWalk {
 public:
  explicit CaptionWalk(const ui::DeviceProfile& profile) : driver_(profile) {
    Utils::setAlertDisplay(alerts_);
    tablet_ = profile.name.find("tablet") != std::string::npos;
    driver_.setRootViewController(delegate_->application_didFinishLaunching(tablet_));
    root_ = delegate_->topModalController();
    navigation_ = dynamic_cast<MainNavigationController*>(contentOf(root_));
  }
  ~CaptionWalk() { Utils::setAlertDisplay({}); }

  MainNavigationController* navigation() { return navigation_; }
  MainMenuController* menu() {
    auto& first = navigation_->rootViewController();
    if (auto split = std::dynamic_pointer_cast<RootViewControllerIPad>(first)) {
      return dynamic_cast<MainMenuController*>(split->menuController().get());
    }
    return dynamic_cast<MainMenuController*>(first.get());
  }

  // Lets the screen settle, notes every cut caption on it and closes any
  // alert it raised.
  void look(const std::string& where) {
    driver_.advance(1);
    for (ui::View* view : driver_.findAll([](const ui::View& v) { return dynamic_cast<const ui::Label*>(&v); })) {
      auto& label = static_cast<ui::Label&>(*view);
      if (label.text().empty() || label.bounds().width() <= 0 || label.bounds().height() <= 0) continue;
      if (!fits(label)) cut.push_back(where + ": \"" + label.text() + "\"");
    }
    // Every button can be named by a script: by its text, its label or its image.
    for (ui::View* view : driver_.findAll([](const ui::View& v) { return dynamic_cast<const ui::Button*>(&v); })) {
      auto& button = static_cast<ui::Button&>(*view);
      auto image = button.currentImage();
      if (button.displayText().empty() && button.accessibilityLabel().empty() && button.accessibilityIdentifier().empty() &&
          (!image || image->name().empty())) {
        unnamed.push_back(where + ": " + button.className());
      }
    }
    while (driver_.currentAlert()) {
      if (!driver_.answerAlert(0)) break;
      driver_.advance(0.5);
    }
  }

  // Back to the first screen: every modal screen closed, the menu's
  // navigation at its root.
  void home() {
    for (int i = 0; i < 5 && delegate_->topModalController() != root_; ++i) {
      delegate_->dismissModalControllerAnimated(false, {});
      driver_.advance(1);
    }
    navigation_->popToRootViewControllerAnimated(false);
    driver_.advance(1);
  }

  bool tapRow(ui::TableView& table, const ui::IndexPath& path) {
    bool tapped = driver_.tap(table, path);
    driver_.runUntilIdle();
    return tapped;
  }
  bool tap(const ui::View* view) { return driver_.tap(view); }

  // The printer set-up hub shown by the printer button, as its menu.
  SetupPrinterController* hub() {
    auto* shown = contentOf(delegate_->topModalController());
    auto* container = dynamic_cast<CustomNavigationController*>(shown);
    if (!container) return nullptr;
    auto* first = container->rootViewController().get();
    if (auto* split = dynamic_cast<HXCustomSplitViewController*>(first)) first = split->menuController().get();
    return dynamic_cast<SetupPrinterController*>(first);
  }
  void hubHome() {
    auto* container = dynamic_cast<CustomNavigationController*>(contentOf(delegate_->topModalController()));
    if (container) container->popToRootViewControllerAnimated(false);
    driver_.advance(1);
  }

  std::vector<std::string> cut;
  std::vector<std::string> unnamed;

 private:
  ScopedVirtualClock clock_;
  ScopedGlobals scoped_;
  test::TempDir documents_{"captions"};
  test::ScopedEnv documentsVariable_{"QUORLANE_DOCUMENTS", (documents_.path() / "Documents").string()};
  test::ScopedEnv quiet_{"QUORLANE_DISCOVERY_QUIET", "1"};
  ui::HeadlessDriver driver_;
  std::shared_ptr<test::RecordingAlerts> alerts_ = std::make_shared<test::RecordingAlerts>();
  std::shared_ptr<AppDelegate> delegate_ = std::make_shared<AppDelegate>();
  ui::ViewController* root_ = nullptr;
  MainNavigationController* navigation_ = nullptr;
  bool tablet_ = false;
};

TEST(CaptionFitTest, NoCaptionIsCutAndNoButtonUnnamedOnThePhoneOrTheTablet) {
  for (const auto& profile : {ui::DeviceProfile::phone(), ui::DeviceProfile::tablet(),
                              ui::DeviceProfile::tabletLandscape()}) {
    SCOPED_TRACE(profile.name);
    CaptionWalk walk(profile);
    ASSERT_NE(walk.navigation(), nullptr);
    auto* menu = walk.menu();
    ASSERT_NE(menu, nullptr);
    walk.look("first screen");

    auto& sources = *menu->tableView();
    for (int row = 0; row < sources.numberOfRowsInSection(0); ++row) {
      std::string title = sources.cellForRowAtIndexPath({0, row})->textLabel()->text();
      ASSERT_TRUE(walk.tapRow(sources, {0, row})) << title;
      walk.look(title);
      walk.home();
    }

    ASSERT_TRUE(walk.tap(walk.navigation()->printerButton().get()));
    auto* hub = walk.hub();
    ASSERT_NE(hub, nullptr);
    walk.look("printer hub");
    auto& rows = *hub->tableView();
    for (int section = 0; section < rows.numberOfSections(); ++section) {
      for (int row = 0; row < rows.numberOfRowsInSection(section); ++row) {
        std::string title = rows.cellForRowAtIndexPath({section, row})->textLabel()->text();
        ASSERT_TRUE(walk.tapRow(rows, {section, row})) << title;
        walk.look("printer hub > " + title);
        walk.hubHome();
      }
    }
    ASSERT_TRUE(walk.tap(hub->btnWizard().get()));
    walk.look("set-up wizard");
    walk.home();

    EXPECT_EQ(walk.cut, std::vector<std::string>{}) << "captions cut on " << profile.name;
    EXPECT_EQ(walk.unnamed, std::vector<std::string>{}) << "buttons without a name on " << profile.name;
  }
}

}  // namespace
}  // namespace quorlane
