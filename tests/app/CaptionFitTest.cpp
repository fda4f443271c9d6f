// Every caption fits its frame and every button has a name a script can use,
// on the phone and on the tablet, upright and on its side: the first screen,
// every source the main menu opens, the printer set-up hub, every screen its
// rows open and the set-up wizard, each reached by a tap as a user reaches it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CaptionCheck.h"
#include "app/RecordingAlerts.h"
#include "app/menu/MainMenuController.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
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

// Whether a script can name the view: by its text, its label or an image,
// its own or that of a view inside it.
bool named(const ui::View& view) {
  if (!view.displayText().empty() || !view.accessibilityLabel().empty() || !view.accessibilityIdentifier().empty()) {
    return true;
  }
  if (auto* image = dynamic_cast<const ui::ImageView*>(&view); image && image->image() && !image->image()->name().empty()) {
    return true;
  }
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    auto shown = button->currentImage();
    if (shown && !shown->name().empty()) return true;
  }
  for (const auto& sub : view.subviews()) {
    if (!sub->isHidden() && named(*sub)) return true;
  }
  return false;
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
      if (!test::fits(label)) cut.push_back(where + ": \"" + label.text() + "\"");
    }
    // Every button can be named by a script: by its text, its label or its image.
    for (ui::View* view : driver_.findAll([](const ui::View& v) { return dynamic_cast<const ui::Button*>(&v); })) {
      if (!named(*view)) {
        unnamed.push_back(where + ": " + view->className());
      }
    }
    while (driver_.currentAlert()) {
      if (!driver_.answerAlert(0)) break;
      driver_.advance(0.5);
    }
  }

  bool tapRow(ui::TableView& table, const ui::IndexPath& path) {
    bool tapped = driver_.tap(table, path);
    driver_.runUntilIdle();
    return tapped;
  }
  bool tap(const ui::View* view) { return driver_.tap(view); }
  void rotate(ui::InterfaceOrientation orientation) {
    driver_.rotate(orientation);
    driver_.advance(1);
  }
  // The printer set-up hub shown by the printer button, as its menu.
  SetupPrinterController* hub() {
    auto* shown = contentOf(delegate_->topModalController());
    auto* container = dynamic_cast<CustomNavigationController*>(shown);
    if (!container) return nullptr;
    auto* first = container->rootViewController().get();
    if (auto* split = dynamic_cast<HXCustomSplitViewController*>(first)) first = split->menuController().get();
    return dynamic_cast<SetupPrinterController*>(first);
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

// Each destination is opened from a fresh launch, as a user opens it from
// the first screen.
TEST(CaptionFitTest, NoCaptionIsCutAndNoButtonUnnamedOnThePhoneOrTheTablet) {
  for (const auto& profile : {ui::DeviceProfile::phone(), ui::DeviceProfile::tablet(),
                              ui::DeviceProfile::tabletLandscape()}) {
    SCOPED_TRACE(profile.name);
    std::vector<std::string> cut, unnamed;
    auto collect = [&](CaptionWalk& walk) {
      cut.insert(cut.end(), walk.cut.begin(), walk.cut.end());
      unnamed.insert(unnamed.end(), walk.unnamed.begin(), walk.unnamed.end());
    };
    int sources = 0;
    {
      CaptionWalk walk(profile);
      ASSERT_NE(walk.menu(), nullptr);
      walk.look("first screen");
      sources = walk.menu()->tableView()->numberOfRowsInSection(0);
      collect(walk);
    }
    for (int row = 0; row < sources; ++row) {
      CaptionWalk walk(profile);
      auto& table = *walk.menu()->tableView();
      std::string title = table.cellForRowAtIndexPath({0, row})->textLabel()->text();
      ASSERT_TRUE(walk.tapRow(table, {0, row})) << title;
      walk.look(title);
      collect(walk);
    }

    std::vector<ui::IndexPath> hubRows;
    {
      CaptionWalk walk(profile);
      ASSERT_TRUE(walk.tap(walk.navigation()->printerButton().get()));
      auto* hub = walk.hub();
      ASSERT_NE(hub, nullptr);
      walk.look("printer hub");
      auto& rows = *hub->tableView();
      for (int section = 0; section < rows.numberOfSections(); ++section) {
        for (int row = 0; row < rows.numberOfRowsInSection(section); ++row) hubRows.push_back({section, row});
      }
      ASSERT_TRUE(walk.tap(hub->btnWizard().get()));
      walk.look("set-up wizard");
      collect(walk);
    }
    for (const auto& path : hubRows) {
      CaptionWalk walk(profile);
      ASSERT_TRUE(walk.tap(walk.navigation()->printerButton().get()));
      auto& rows = *walk.hub()->tableView();
      std::string title = rows.cellForRowAtIndexPath(path)->textLabel()->text();
      ASSERT_TRUE(walk.tapRow(rows, path)) << title;
      walk.look("printer hub > " + title);
      collect(walk);
    }

    EXPECT_EQ(cut, std::vector<std::string>{}) << "captions cut on " << profile.name;
    EXPECT_EQ(unnamed, std::vector<std::string>{}) << "buttons without a name on " << profile.name;
  }
}

// The hub's captions, each inside its cell or section header, on the phone
// and on the tablet upright and on its side: opened in that orientation and
// turned to it while open.
TEST(CaptionFitTest, EveryHubCaptionShowsWholeInItsCellInEveryLayout) {
  struct Case {
    const char* name;
    ui::DeviceProfile profile;
    std::optional<ui::InterfaceOrientation> turnedTo;
  };
  const Case cases[] = {
      {"phone", ui::DeviceProfile::phone(), std::nullopt},
      {"phone, tall", ui::DeviceProfile::phoneTall(), std::nullopt},
      {"tablet upright", ui::DeviceProfile::tablet(), std::nullopt},
      {"tablet on its side", ui::DeviceProfile::tabletLandscape(), std::nullopt},
      {"tablet turned upright", ui::DeviceProfile::tabletLandscape(), ui::InterfaceOrientation::Portrait},
      {"tablet turned on its side", ui::DeviceProfile::tablet(), ui::InterfaceOrientation::LandscapeLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptionWalk walk(c.profile);
    ASSERT_TRUE(walk.tap(walk.navigation()->printerButton().get()));
    auto* hub = walk.hub();
    ASSERT_NE(hub, nullptr);
    if (c.turnedTo) walk.rotate(*c.turnedTo);
    walk.look(c.name);
    EXPECT_EQ(test::cutCaptions(*hub->tableView(), c.name), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quorlane
