// The window's root as the launch builds it: the main menu in the navigation
// container on the phone, the menu column of the split root on the tablet;
// on both a document opened from outside reaches the preview and its pages
// load once the preview has appeared.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/RecordingAlerts.h"
#include "app/menu/MainMenuController.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/containers/RootViewControllerIPad.h"
#include "screens/containers/SplashController.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/settings/PrintSettingsController.h"
#include "screens/views/Palette.h"
#include "sources/web/WebPageController.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

void writePdf(const fs::path& path, int pages) {
  auto pdf = gfx::PdfContext::create(path);
  for (int i = 0; i < pages; ++i) {
    pdf->beginPage({595, 842});
    pdf->endPage();
  }
  ASSERT_TRUE(pdf->finish());
}

// The navigation container shown by a modal container.
MainNavigationController* navigationOf(ui::ViewController* top) {
  auto* modal = dynamic_cast<ModalViewController*>(top);
  return modal ? dynamic_cast<MainNavigationController*>(modal->contentController().get()) : nullptr;
}

TEST(WindowRootTest, LaunchBuildsTheRootOfTheDeviceAndOpenedDocumentsReachThePreview) {
  struct Case {
    ui::DeviceProfile profile;
    bool tablet;
    ui::Color menuBackground;
    ui::Rect menuFrame;
    ui::Rect settingsFrame;  // of the preview's settings table, in the window
    ui::Rect aboutFrame;     // in the menu's footer
    double footerHeight;
  };
  const double phoneTable = 110 + 2 * (28 + 44);  // no printer: two one-row sections
  const Case cases[] = {
      {ui::DeviceProfile::phone(), false, Palette::background(), {0, 44, 375, 623}, {0, 344, 375, phoneTable}, {76.5, 10, 106, 32}, 87},
      {ui::DeviceProfile::tabletLandscape(), true, ui::Color::rgb255(64, 64, 64), {0, 44, 220, 724}, {0, 44, 256, 724}, {39, 72, 142, 33}, 213},
  };
  test::TempDir outside;
  auto document = outside.path() / "Two pages.pdf";
  writePdf(document, 2);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile.name);
    ScopedVirtualClock clock;
    ScopedGlobals scoped;
    ui::HeadlessDriver driver(c.profile);
    auto delegate = std::make_shared<AppDelegate>();
    driver.setRootViewController(delegate->application_didFinishLaunching(c.tablet));

    auto* navigation = navigationOf(driver.window().rootViewController().get());
    ASSERT_NE(navigation, nullptr);
    auto split = std::dynamic_pointer_cast<RootViewControllerIPad>(navigation->rootViewController());
    EXPECT_EQ(split != nullptr, c.tablet);
    auto menu = std::dynamic_pointer_cast<MainMenuController>(split ? split->menuController()
                                                                    : navigation->rootViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(driver.frameInWindow(menu->view().get()), c.menuFrame);
    EXPECT_EQ(menu->tableView()->backgroundColor(), c.menuBackground);
    // Nine sources; two titles are the same in every language.
    ASSERT_EQ(menu->tableView()->numberOfRowsInSection(0), 9);
    EXPECT_EQ(menu->tableView()->cellForRowAtIndexPath({0, 2})->textLabel()->text(), "Gmail");
    EXPECT_EQ(menu->tableView()->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "Shared");
    ASSERT_NE(menu->footer(), nullptr);
    EXPECT_EQ(menu->footer()->height(), c.footerHeight);
    auto about = std::find_if(menu->footer()->subviews().begin(), menu->footer()->subviews().end(),
                              [](const auto& v) { return std::string(v->className()) == "InfoGraphicButton"; });
    ASSERT_NE(about, menu->footer()->subviews().end());
    EXPECT_EQ((*about)->frame(), c.aboutFrame);
    if (split) {
      EXPECT_EQ(menu->hxSplitViewController(), split);
      EXPECT_TRUE(std::dynamic_pointer_cast<SplashController>(split->detailController()));
      EXPECT_EQ(driver.frameInWindow(split->detailController()->view().get()).x(), c.menuFrame.maxX() + 1);
      // The tablet's bar shows the product title, which is the menu's.
      EXPECT_TRUE(driver.isOnScreen(navigation->titleLabel().get()));
      EXPECT_EQ(navigation->titleLabel()->text(), menu->title());
    }

    ASSERT_TRUE(delegate->openDocument(document));
    // The document opens on a worker; then, under one second, the preview
    // slides in (the first printer scan stays out of this test).
    auto* root = delegate->topModalController();
    EXPECT_TRUE(driver.waitFor([&] { return delegate->topModalController() != root; }, 30));
    driver.advance(0.5);
    auto* previewNavigation = navigationOf(delegate->topModalController());
    ASSERT_NE(previewNavigation, nullptr);
    auto* preview = dynamic_cast<PrintPreviewController*>(previewNavigation->topViewController().get());
    ASSERT_NE(preview, nullptr);
    // The strip's pages are drawn on a worker.
    EXPECT_TRUE(driver.waitFor([&] { return preview->thumbnailsDrawn() == 2; }, 30));
    EXPECT_EQ(driver.frameInWindow(preview->settingsController()->tableView().get()), c.settingsFrame);
  }
}

// The program launched on the phone, with Documents of its own.
struct LaunchedPhone {
  test::TempDir outside;
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (outside / "Documents").string()};
  ui::HeadlessDriver driver;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  LaunchedPhone() { driver.setRootViewController(delegate->application_didFinishLaunching(false)); }
};

// The headers of a BMP picture of 20,000 x 20,000 pixels, over the pixel bound.
std::string hugeBmpHeader() {
  std::string bytes = "BM";
  auto put = [&](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xff);
  };
  // File header: size, reserved, where the pixels start.
  for (uint32_t value : {54u + 1000u, 0u, 54u}) put(value, 4);
  // Info header: its size, width, height, then planes and bits a pixel.
  for (uint32_t value : {40u, 20000u, 20000u}) put(value, 4);
  put(1, 2);
  put(24, 2);
  // No compression, image size, resolution, colours.
  for (uint32_t value : {0u, 0u, 2835u, 2835u, 0u, 0u}) put(value, 4);
  return bytes + std::string(1000, '\0');
}

TEST(WindowRootTest, ADocumentWithoutPagesIsRefusedByNameAndItsCopyRemoved) {
  LaunchedPhone app;
  auto& outside = app.outside;
  auto& driver = app.driver;
  auto& delegate = app.delegate;
  auto alerts = std::make_shared<test::RecordingAlerts>();
  Utils::setAlertDisplay(alerts);

  auto whole = outside / "whole.pdf";
  ASSERT_TRUE(test::writeBarsPdf(whole, 2));
  std::string bytes = test::readFile(whole);
  struct Case {
    std::string name, content, reason;
  };
  auto picture = gfx::BitmapContext::create({64, 48});
  picture->fillRect({0, 0, 32, 48}, {1, 0, 0});
  auto jpeg = test::jpegWithOrientation(picture->image(), 1);
  std::string jpegBytes(jpeg.begin(), jpeg.end());
  std::vector<Case> cases = {
      {"notes.pdf", "just some text, not a PDF", "document.not-pdf"},
      {"cut off.pdf", bytes.substr(0, bytes.size() / 3), "document.not-pdf"},
      {"empty.pdf", "", "document.not-pdf"},
      {"photo.png", "\x89PNG\r\n\x1a\n broken", "document.bad-image"},
      {"cut off.jpg", jpegBytes.substr(0, jpegBytes.size() - 10), "document.bad-image"},
      {"huge.bmp", hugeBmpHeader(), "The picture is too large: it has more than 268,435,456 pixels"},
  };
  // A password-protected PDF, made by Ghostscript where it is installed.
  auto locked = outside / "locked.pdf";
  std::string command = "gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOwnerPassword=o -sUserPassword=u -sOutputFile='" +
                        locked.string() + "' '" + whole.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) cases.push_back({"locked.pdf", test::readFile(locked), "document.password"});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts->messages.clear();
    auto file = outside / c.name;
    test::writeFile(file, c.content);
    delegate->openDocument(file);
    EXPECT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 30));
    driver.advance(0.5);
    EXPECT_EQ(delegate->topModalController(), driver.window().rootViewController().get()) << "no empty preview";
    ASSERT_EQ(alerts->messages.size(), 1u);
    EXPECT_NE(alerts->messages[0].find(c.name), std::string::npos) << alerts->messages[0];
    const std::string reason = c.reason.starts_with("document.") ? localized(c.reason) : c.reason;
    EXPECT_NE(alerts->messages[0].find(reason), std::string::npos) << alerts->messages[0];
    EXPECT_TRUE(fs::is_empty(Paths::inbox())) << "the Inbox copy is removed";
    EXPECT_TRUE(fs::exists(file)) << "the user's own file stays";
  }
  Utils::setAlertDisplay({});
}

TEST(WindowRootTest, AnOpenedTextFileIsShownByTheBrowser) {
  LaunchedPhone app;
  auto& outside = app.outside;
  auto& driver = app.driver;
  auto& delegate = app.delegate;
  auto file = outside / "notes.txt";
  test::writeFile(file, "Shopping list\n");

  ASSERT_TRUE(delegate->openDocument(file));
  auto* navigation = navigationOf(driver.window().rootViewController().get());
  ASSERT_NE(navigation, nullptr);
  // The copy is made on a thread of its own.
  ASSERT_TRUE(driver.waitFor(
      [&] { return dynamic_cast<WebPageController*>(navigation->topViewController().get()) != nullptr; }, 30));
  driver.advance(0.5);
  auto* browser = dynamic_cast<WebPageController*>(navigation->topViewController().get());
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->initialUrl(), "file://" + (Paths::inbox() / "notes.txt").string());
  EXPECT_TRUE(browser->deleteUrl());
  EXPECT_TRUE(fs::exists(file)) << "the user's own file stays";
}

}  // namespace
}  // namespace quorlane
