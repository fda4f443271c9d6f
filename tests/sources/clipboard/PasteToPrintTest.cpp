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
#include "platform/foundation/Localization.h"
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
#include "integration/support/ChildProcess.h"
#include "integration/support/WallClockWait.h"
#include "platform/ui/SdlWindowHost.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"
#include "support/XServer.h"

namespace quorlane {
namespace {

// Registered during static initialization, before any test runs; Google Test takes ownership of
// the environment, and the pointer is kept only so that the call is made.
const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

ui::Pasteboard& board() { return ui::Pasteboard::generalPasteboard(); }

// An 8 by 8 image whose pixels are left as create() makes them; only its presence on the
// pasteboard matters to these tests.
gfx::Image smallImage() {
  auto image = gfx::Image::create(8, 8);
  return image;
}

class PasteToPrintTest : public ::testing::Test {
 protected:
  // The pasteboard is cleared before and after each test, so no test sees what another one copied.
  void SetUp() override {
    board().clear();
    registerPrintServices();
    ModalPresenter::setShared(delegate);
    // Alerts are sent to `alerts`, so the tests read their messages instead of waiting on a
    // dialog.
    Utils::setAlertDisplay(alerts);
    // The screen prints through this manager, so the tests can read which page provider it was
    // given.
    scope.get().printManager = manager;
  }
  void TearDown() override {
    board().clear();
    ModalPresenter::setShared({});
    Utils::setAlertDisplay({});
  }

  std::shared_ptr<PasteToPrintController> open() {
    auto controller = std::make_shared<PasteToPrintController>();
    // Running until idle lets the screen read the pasteboard and pick its view before the test
    // looks.
    driver.setRootViewController(controller);
    driver.runUntilIdle();
    return controller;
  }
  // The view on show: "text", "web", "image" or "none".
  static std::string shown(PasteToPrintController& screen) {
    // Checked in this order, and the first visible view wins; "none" means all three are hidden.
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

// Precedence runs web archive, then image, then text. Each segment is enabled exactly when the
// pasteboard holds that kind, whatever is shown.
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
    // HTML set with a URL is what fills the web archive kind.
    if (c.archive) board().setHTML("<title>Copied</title><p>copied page</p>", "http://copied.test/");
    if (c.image) board().setImage(smallImage());
    if (c.text) board().setString("copied text");
    auto screen = open();
    EXPECT_EQ(shown(*screen), c.shown);
    EXPECT_EQ(screen->isSegmentEnabled(PasteToPrintController::kWebArchive), c.archive);
    EXPECT_EQ(screen->isSegmentEnabled(PasteToPrintController::kImage), c.image);
    EXPECT_EQ(screen->isSegmentEnabled(PasteToPrintController::kText), c.text);
    // With nothing to show, Print hands no provider to the manager and tells the user why.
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
  // Image outranks text, so the screen opens on the image even though both are present.
  ASSERT_EQ(shown(*screen), "image");
  screen->printBtn_Touched();
  ASSERT_EQ(manager->pageProvider(), screen->photoPageProvider());
  // The cache is kept so the second print can be checked for a different one.
  auto firstCache = screen->photoPageProvider()->photoCache();
  screen->printBtn_Touched();
  EXPECT_EQ(manager->pageProvider(), screen->photoPageProvider()) << "the same provider";
  EXPECT_NE(screen->photoPageProvider()->photoCache(), firstCache) << "with a new one-image cache";
  EXPECT_EQ(screen->photoPageProvider()->contentSubType(), "clipboard");

  // Setting the index alone is followed by an explicit call to the change handler, which switches
  // the view.
  screen->segmentedControl()->setSelectedSegmentIndex(PasteToPrintController::kText);
  screen->segmentedControl_ValueChanged();
  EXPECT_EQ(shown(*screen), "text");
  screen->printBtn_Touched();
  // The text is laid out on a worker; its preview follows.
  ASSERT_TRUE(driver.waitFor([&] { return !screen->textPageProvider()->strings().empty(); }, 30));
  driver.runUntilIdle();
  EXPECT_EQ(manager->pageProvider(), screen->textPageProvider());
  // The text is split at its newline into one string per line.
  EXPECT_EQ(screen->textPageProvider()->strings(), (std::vector<std::string>{"first line", "second line"}));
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
  // Checked right after the post with no run of the loop, so the screen must update inside the
  // notification's handling.
  NotificationCenter::defaultCenter().post(ui::Application::DidBecomeActiveNotification);
  EXPECT_EQ(shown(*screen), "image");
  // Cleared first; otherwise the image would still outrank the new text.
  board().clear();
  board().setString("after");
  NotificationCenter::defaultCenter().post(ui::Application::DidBecomeActiveNotification);
  EXPECT_EQ(shown(*screen), "text");
  EXPECT_EQ(screen->textView()->text(), "after");
}

TEST_F(PasteToPrintTest, BrokenArchiveShowsError) {
  // Skipped when no web engine can run, since the archive is handed to it.
  if (!test::isExecutable(web::Browser::executablePath())) GTEST_SKIP() << "no web engine";
  // Data under the web archive type that the reader cannot take as a whole archive.
  board().setData(Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3}, ui::Pasteboard::kWebArchiveType);
  auto screen = open();
  driver.runUntilIdle();
  const ui::AlertModel* alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Error");
  // The error offers a single Cancel button in the cancel style.
  ASSERT_EQ(alert->buttons.size(), 1u);
  EXPECT_EQ(alert->buttons[0].title, "Cancel");
  EXPECT_EQ(alert->buttons[0].style, ui::AlertActionStyle::Cancel);
}

TEST(WebArchiveReaderTest, ReadsTheMainResourceOrSaysWhy) {
  std::string error;
  // A round trip: data built for an archive reads back as the same HTML and URL.
  auto page = WebArchiveReader::read(ui::Pasteboard::webArchiveData("<p>é</p>", "http://x.test/"), &error);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->html, "<p>é</p>");
  EXPECT_EQ(page->url, "http://x.test/");

  // Not UTF-8: no HTML, but no error either.
  page = WebArchiveReader::read(ui::Pasteboard::webArchiveData("\xff\xfe", "http://x.test/"), &error);
  // Bytes that are not UTF-8 still give a page, but its html is empty; this does not count as a
  // failure.
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->html);

  // An empty input, a short one and a truncated one all fail, and each must leave a reason.
  for (const Bytes& bad : {Bytes{}, Bytes{'n', 'o', 'p', 'e'}, Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0}}) {
    // Cleared for each input, so every case has to write its own reason.
    error.clear();
    EXPECT_FALSE(WebArchiveReader::read(bad, &error));
    EXPECT_FALSE(error.empty());
  }
}

// The clipboard of a real X server, owned by real programs: GTK hands a text
// of some 256 KB and more over in increments, Tk one of more than 4 KB. The
// screen runs in a real window, as a user's does. Opening SDL's window
// system lasts for the rest of the process, so these tests come last.
class WindowClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Xvfb& server = test::Xvfb::shared();
    // Skipped without Xvfb. DISPLAY is set only after this check, so a skipped test changes no
    // environment.
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    display_.emplace("DISPLAY", server.display());
    std::string problem;
    host_ = ui::SdlWindowHost::open(ui::DeviceProfile::phone(), 1, &problem);
    // A window that fails to open fails the test, with the host's reason attached.
    ASSERT_TRUE(host_) << problem;
    registerPrintServices();
    ModalPresenter::setShared(delegate_);
    Utils::setAlertDisplay(alerts_);
    scope_.get().printManager = manager_;
  }
  // The pasteboard is left alone here; ownership lies with the child processes, each of which a
  // test keeps alive in `owner`.
  void TearDown() override {
    ModalPresenter::setShared({});
    Utils::setAlertDisplay({});
  }

  // A GTK program (through its Python binding) that owns `text`.
  std::unique_ptr<test::ChildProcess> gtkOwner(const std::string& text) {
    // The script reads the text from the file named in its last argument, takes the clipboard and
    // prints "owned". It then stays in Gtk.main() so it keeps serving the selection.
    test::writeFile(dir_ / "owner.py",
                    "import sys, gi\n"
                    "gi.require_version('Gtk', '3.0')\n"
                    "from gi.repository import Gtk, Gdk\n"
                    "text = open(sys.argv[1], encoding='utf-8').read()\n"
                    "Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(text, -1)\n"
                    "print('owned', flush=True)\n"
                    "Gtk.main()\n");
    return owner({"/usr/bin/python3", (dir_ / "owner.py").string()}, text);
  }
  // A Tk program that owns `text`.
  std::unique_ptr<test::ChildProcess> tkOwner(const std::string& text) {
    // wish enters its event loop once the script ends, so the program keeps owning the clipboard
    // without an explicit loop.
    test::writeFile(dir_ / "owner.tcl",
                    "set in [open [lindex $argv 0]]\n"
                    "fconfigure $in -encoding utf-8\n"
                    "set text [read $in]\n"
                    "close $in\n"
                    "clipboard clear\n"
                    "clipboard append -- $text\n"
                    "puts owned\n"
                    "flush stdout\n");
    return owner({"wish", (dir_ / "owner.tcl").string()}, text);
  }
  static bool hasGtk() {
    test::ChildProcess probe(
        {"/usr/bin/python3", "-c", "import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk"});
    // GTK counts as present only when the import exits with status 0 within 60 seconds.
    return probe.wait(std::chrono::seconds(60)) == 0;
  }

  // The clipboard screen in the window, reading what the owner holds.
  std::shared_ptr<PasteToPrintController> open() {
    auto screen = std::make_shared<PasteToPrintController>();
    host_->setRootViewController(screen);
    // The screen reads the owner's clipboard when the window is presented.
    host_->present();
    return screen;
  }
  // The text the preview shown prints, its lines joined again; empty while
  // no preview shows.
  std::string printed() {
    auto provider = std::dynamic_pointer_cast<TextPageProvider>(manager_->pageProvider());
    // Empty when the manager holds no text provider, or when no preview is in front.
    if (!provider || !delegate_->topModalController()) return {};
    std::string text;
    // Lines are joined with "\n" and none is placed before the first, so a copied text with line
    // breaks compares equal to what printed.
    for (const auto& line : provider->strings()) text += (text.empty() ? "" : "\n") + line;
    return text;
  }
  // Numbered words in lines of twelve, `bytes` long.
  static std::string words(size_t bytes) {
    std::string text;
    // With n = 0 the loop adds "word0 ", and with n = 11 it adds "word11\n". It stops once the
    // size reaches `bytes`, and resize then cuts the text to exactly `bytes`, possibly mid-word.
    for (int n = 0; text.size() < bytes; ++n) text += "word" + std::to_string(n) + (n % 12 == 11 ? "\n" : " ");
    text.resize(bytes);
    return text;
  }

  test::TempDir dir_{"window-clipboard"};
  std::optional<test::ScopedEnv> display_;
  ScopedGlobals scope_;
  // Declared after `display_`, so the window is destroyed before DISPLAY is changed back; the
  // shared pointers below it go first of all.
  std::unique_ptr<ui::SdlWindowHost> host_;
  std::shared_ptr<AppDelegate> delegate_ = std::make_shared<AppDelegate>();
  std::shared_ptr<PrintManager> manager_ = std::make_shared<PrintManager>();
  std::shared_ptr<test::RecordingAlerts> alerts_ = std::make_shared<test::RecordingAlerts>();

 private:
  // Starts the owner, which says "owned" once it holds the clipboard.
  std::unique_ptr<test::ChildProcess> owner(std::vector<std::string> command, const std::string& text) {
    // The text goes through a file, not the command line, so even a 1 MiB text reaches the owner.
    test::writeFile(dir_ / "text", text);
    command.push_back((dir_ / "text").string());
    // An old log is removed, so an "owned" from an earlier owner cannot end the wait early.
    std::filesystem::remove(dir_ / "owner.log");
    auto child = std::make_unique<test::ChildProcess>(command, dir_ / "owner.log");
    // This is EXPECT, not ASSERT: after 60 seconds without "owned" the failure is recorded with
    // the log, and the child is still returned.
    EXPECT_TRUE(test::waitFor([&] { return test::readFile(dir_ / "owner.log").find("owned") != std::string::npos; },
                              std::chrono::seconds(60)))
        << command[0] << " did not take the clipboard: " << test::readFile(dir_ / "owner.log");
    return child;
  }
};

TEST_F(WindowClipboardTest, TextsHandedOverInIncrementsArriveWholeAndPrint) {
  struct Case {
    const char* owner;
    size_t bytes;
  };
  if (!hasGtk()) GTEST_SKIP() << "GTK's Python binding is not installed (python3-gi, gir1.2-gtk-3.0)";
  if (!test::isExecutable("/usr/bin/wish")) GTEST_SKIP() << "Tk (wish) is not installed";
  // 100 << 10 is 102400 bytes for Tk, and 1 << 20 is 1048576 bytes for GTK; both are above the
  // sizes the comment over the class gives for incremental transfer.
  const Case cases[] = {{"tk", 100 << 10}, {"gtk", 1 << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    const bool gtk = std::string(c.owner) == "gtk";
    const std::string text = words(c.bytes);
    auto owner = gtk ? gtkOwner(text) : tkOwner(text);
    auto screen = open();
    ASSERT_FALSE(screen->textView()->isHidden()) << "the clipboard reads as empty";
    // The screen shows the beginning, and says that the rest prints too.
    const std::string shown = screen->textView()->text();
    // Only the start of the text is shown, plus room for the notice that the rest prints too.
    EXPECT_LE(shown.size(), PasteToPrintController::kShownBytes + 100);
    // Compared with the first half of kShownBytes only, since the shown part may end early.
    EXPECT_TRUE(shown.starts_with(text.substr(0, PasteToPrintController::kShownBytes / 2))) << shown.substr(0, 200);
    EXPECT_NE(shown.find("more characters, which print too."), std::string::npos) << shown.substr(shown.size() - 200);
    screen->printBtn_Touched();
    // Waits up to 120 seconds for the whole text to be laid out and its preview shown.
    ASSERT_TRUE(test::waitFor([&] { return !printed().empty(); }, std::chrono::seconds(120)));
    // The whole copied text must print, not just the part on screen.
    EXPECT_TRUE(printed() == text) << "the printed text differs from the copied one";
    EXPECT_TRUE(alerts_->messages.empty());
  }
}

TEST_F(WindowClipboardTest, ATextPastTheBoundIsRefusedWithItsReason) {
  if (!hasGtk()) GTEST_SKIP() << "GTK's Python binding is not installed (python3-gi, gir1.2-gtk-3.0)";
  // One byte over kMaxTextBytes is enough to be refused.
  auto owner = gtkOwner(words(ui::Pasteboard::kMaxTextBytes + 1));
  auto screen = open();
  // A refused text is not shown, so the text view stays hidden.
  EXPECT_TRUE(screen->textView()->isHidden());
  screen->printBtn_Touched();
  EXPECT_TRUE(test::waitFor([&] { return !alerts_->messages.empty(); }, std::chrono::seconds(60)));
  EXPECT_EQ(alerts_->messages, std::vector<std::string>{localized("clipboard.text-too-large")});
  // The refusal hands no page provider to the manager.
  EXPECT_EQ(manager_->pageProvider(), nullptr) << "nothing of it is printed";
}

}  // namespace
}  // namespace quorlane
