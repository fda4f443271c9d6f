// The clipboard screen: which kind it shows for what the pasteboard holds,
// how each kind is printed (and that an empty one says so), the broken
// archive and the refresh on becoming active. The web archive is shown by the real web engine.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "app/RecordingAlerts.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/util/Utils.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "platform/web/WebView.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/TextPageProvider.h"
#include "screens/views/CustomSegmentedControl.h"
#include "sources/clipboard/PasteToPrintController.h"
#include "sources/clipboard/WebArchiveReader.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

ui::Pasteboard& board() { return ui::Pasteboard::generalPasteboard(); }

gfx::Image smallImage() {
  auto image = gfx::Image::create(8, 8);
  return image;
}

class PasteToPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board().clear();
    registerPrintServices();
    ModalPresenter::setShared(delegate);
    Utils::setAlertDisplay(alerts);
    scope.get().printManager = manager;
  }
  void TearDown() override {
    board().clear();
    ModalPresenter::setShared({});
    Utils::setAlertDisplay({});
  }

  std::shared_ptr<PasteToPrintController> open() {
    auto controller = std::make_shared<PasteToPrintController>();
    driver.setRootViewController(controller);
    driver.runUntilIdle();
    return controller;
  }
  // The view on show: "text", "web", "image" or "none".
  static std::string shown(PasteToPrintController& screen) {
    if (!screen.textView()->isHidden()) return "text";
    if (!screen.webView()->isHidden()) return "web";
    if (!screen.imageView()->isHidden()) return "image";
    return "none";
  }

  ScopedGlobals scope;
  ui::HeadlessDriver driver;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  std::shared_ptr<PrintManager> manager = std::make_shared<PrintManager>();
  std::shared_ptr<test::RecordingAlerts> alerts = std::make_shared<test::RecordingAlerts>();
};

TEST_F(PasteToPrintTest, ShowsTheRichestKindPresent) {
  struct Case {
    bool archive, image, text;
    std::string shown;
  } cases[] = {
      {true, true, true, "web"},
      {false, true, true, "image"},
      {false, false, true, "text"},
      {false, false, false, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    board().clear();
    if (c.archive) board().setHTML("<title>Copied</title><p>copied page</p>", "http://copied.test/");
    if (c.image) board().setImage(smallImage());
    if (c.text) board().setString("copied text");
    auto screen = open();
    EXPECT_EQ(shown(*screen), c.shown);
    EXPECT_EQ(screen->isSegmentEnabled(PasteToPrintController::kWebArchive), c.archive);
    EXPECT_EQ(screen->isSegmentEnabled(PasteToPrintController::kImage), c.image);
    EXPECT_EQ(screen->isSegmentEnabled(PasteToPrintController::kText), c.text);
    if (c.shown == "none") {
      ASSERT_TRUE(driver.tap("Print"));
      driver.runUntilIdle();
      EXPECT_EQ(manager->pageProvider(), nullptr) << "nothing to print";
      EXPECT_EQ(alerts->messages, std::vector<std::string>{"The clipboard is empty: copy a text, an image or a web "
                                                           "page, then come back to print it."});
    }
  }
}

TEST_F(PasteToPrintTest, TextAndImagePrintThroughTheScreensProviders) {
  board().setString("first line\nsecond line");
  board().setImage(smallImage());
  auto screen = open();
  ASSERT_EQ(shown(*screen), "image");
  screen->printBtn_Touched();
  ASSERT_EQ(manager->pageProvider(), screen->photoPageProvider());
  auto firstCache = screen->photoPageProvider()->photoCache();
  screen->printBtn_Touched();
  EXPECT_EQ(manager->pageProvider(), screen->photoPageProvider()) << "the same provider";
  EXPECT_NE(screen->photoPageProvider()->photoCache(), firstCache) << "with a new one-image cache";
  EXPECT_EQ(screen->photoPageProvider()->contentSubType(), "clipboard");

  screen->segmentedControl()->setSelectedSegmentIndex(PasteToPrintController::kText);
  screen->segmentedControl_ValueChanged();
  EXPECT_EQ(shown(*screen), "text");
  screen->printBtn_Touched();
  EXPECT_EQ(manager->pageProvider(), screen->textPageProvider());
  EXPECT_EQ(screen->textPageProvider()->strings(), std::vector<std::string>{"first line\nsecond line"});
  EXPECT_EQ(screen->textPageProvider()->contentSubType(), "clipboard");

  // A kind the pasteboard does not hold cannot be chosen.
  screen->segmentedControl()->setSelectedSegmentIndex(PasteToPrintController::kWebArchive);
  screen->segmentedControl_ValueChanged();
  EXPECT_EQ(shown(*screen), "text");
}

TEST_F(PasteToPrintTest, BecomingActiveFollowsThePasteboard) {
  board().setString("before");
  auto screen = open();
  ASSERT_EQ(shown(*screen), "text");
  board().setImage(smallImage());
  NotificationCenter::defaultCenter().post(ui::Application::DidBecomeActiveNotification);
  EXPECT_EQ(shown(*screen), "image");
  board().clear();
  board().setString("after");
  NotificationCenter::defaultCenter().post(ui::Application::DidBecomeActiveNotification);
  EXPECT_EQ(shown(*screen), "text");
  EXPECT_EQ(screen->textView()->text(), "after");
}

TEST_F(PasteToPrintTest, BrokenArchiveShowsError) {
  if (!test::isExecutable(web::Browser::executablePath())) GTEST_SKIP() << "no web engine";
  board().setData(Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3}, ui::Pasteboard::kWebArchiveType);
  auto screen = open();
  driver.runUntilIdle();
  const ui::AlertModel* alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Error");
  ASSERT_EQ(alert->buttons.size(), 1u);
  EXPECT_EQ(alert->buttons[0].title, "Cancel");
  EXPECT_EQ(alert->buttons[0].style, ui::AlertActionStyle::Cancel);
}

TEST(WebArchiveReaderTest, ReadsTheMainResourceOrSaysWhy) {
  std::string error;
  auto page = WebArchiveReader::read(ui::Pasteboard::webArchiveData("<p>é</p>", "http://x.test/"), &error);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->html, "<p>é</p>");
  EXPECT_EQ(page->url, "http://x.test/");

  // Not UTF-8: no HTML, but no error either.
  page = WebArchiveReader::read(ui::Pasteboard::webArchiveData("\xff\xfe", "http://x.test/"), &error);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->html);

  for (const Bytes& bad : {Bytes{}, Bytes{'n', 'o', 'p', 'e'}, Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0}}) {
    error.clear();
    EXPECT_FALSE(WebArchiveReader::read(bad, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace quorlane
