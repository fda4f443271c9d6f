// The program in a real window under Xvfb, driven by the window system's
// own input (xdotool's XTest events, as a mouse makes them): a double-click
// on Back goes back one screen, and the mouse wheel loads a mailbox's older
// mails at the end of the list and re-reads it at the top.
//
// The program's clock is held while the input is on its way and let go once
// the X server has handed all of it to the window: the clicks 0.13 s apart
// then reach the window within one frame, as on a busy machine, and the test
// never races the clock.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/Globals.h"
#include "integration/imap/MailAppScript.h"
#include "integration/imapreplies/ScriptedImapServer.h"
#include "integration/support/StoredPrinterRun.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/SdlWindowHost.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"
#include "support/XServer.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// The navigation container shown by a modal container, held: a screen
// closed by mistake must still be there for the test to look at.
std::shared_ptr<CustomNavigationController> navigationOf(ui::ViewController* top) {
  auto* modal = dynamic_cast<ModalViewController*>(top);
  return modal ? std::dynamic_pointer_cast<CustomNavigationController>(modal->contentController()) : nullptr;
}

// The program launched on the phone in a window of the test's X server,
// with Documents of its own and a raw printer selected.
class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Xvfb& server = test::Xvfb::shared();
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::XInput::available()) GTEST_SKIP() << "xdotool is not installed";
    display_.emplace("DISPLAY", server.display().c_str());
    host_ = ui::SdlWindowHost::open(ui::DeviceProfile::phone(), 1);
    ASSERT_TRUE(host_) << "SDL cannot open a window on " << server.display();
    driver_.emplace(std::static_pointer_cast<ui::Window>(host_->window().shared()));
    // A printer chosen earlier, so that the preview has its settings.
    ASSERT_TRUE(test::storeSelectedPrinter(DiscoveredPrinterRecords::typedAddressPrinter("127.0.0.1", 9)));
    host_->setRootViewController(delegate_->application_didFinishLaunching(false));
    driver_->runUntilIdle();
  }
  void TearDown() override {
    driver_.reset();
    host_.reset();
  }

  ui::HeadlessDriver& driver() { return *driver_; }
  AppDelegate& delegate() { return *delegate_; }

  // Where `view`'s middle is on the X screen.
  std::pair<int, int> onScreen(const ui::View* view) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(SDL_GetWindowFromID(host_->windowId()), &x, &y);
    ui::Rect frame = driver_->frameInWindow(view);
    return {x + int(frame.midX()), y + int(frame.midY())};
  }

  // `xdotool` moves the mouse over `view` and runs `then`; the program's
  // clock waits until the window has `events` events of the types from
  // `first` to `last` queued, then runs `seconds` on.
  void input(const ui::View* view, const std::vector<std::string>& then, uint32_t first, uint32_t last, int events,
             double seconds) {
    ASSERT_NE(view, nullptr);
    auto [x, y] = onScreen(view);
    std::vector<std::string> args{"mousemove", std::to_string(x), std::to_string(y)};
    args.insert(args.end(), then.begin(), then.end());
    ASSERT_TRUE(test::XInput::xdotool(args));
    int queued = 0;
    for (auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         queued < events && std::chrono::steady_clock::now() < limit;) {
      SDL_PumpEvents();
      queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last);
      if (queued < events) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(queued, events) << "the X server did not hand the input to the window";
    driver_->advance(seconds);
  }
  // `times` clicks, 0.13 s apart, of the left button on `view`.
  void click(const ui::View* view, int times = 1) {
    input(view, {"click", "--repeat", std::to_string(times), "--delay", "130", "1"}, SDL_MOUSEBUTTONDOWN,
          SDL_MOUSEBUTTONUP, 2 * times, 1);
  }
  // `notches` turns of the wheel over `view`, towards the user (down) or away.
  void wheel(const ui::View* view, int notches, bool down) {
    input(view, {"click", "--repeat", std::to_string(notches), "--delay", "20", down ? "5" : "4"}, SDL_MOUSEWHEEL,
          SDL_MOUSEWHEEL, notches, 0.1);
  }

  ScopedVirtualClock clock_;
  ScopedGlobals globals_;
  test::TempDir dir_{"real-window"};
  test::ScopedEnv documents_{"QUORLANE_DOCUMENTS", (dir_.path() / "Documents").string()};
  test::ScopedEnv quiet_{"QUORLANE_DISCOVERY_QUIET", "1"};
  std::optional<test::ScopedEnv> display_;
  std::unique_ptr<ui::SdlWindowHost> host_;
  std::optional<ui::HeadlessDriver> driver_;
  std::shared_ptr<AppDelegate> delegate_ = std::make_shared<AppDelegate>();
};

// A double-click on Back: the first click goes back, the second comes while
// the screen below still slides in and leaves it there. In a print setting
// the preview stays, with the copy of the opened document; in Wi-Fi
// printers the printers' list stays. A later click goes back as ever.
TEST_F(RealWindow, ADoubleClickOnBackGoesBackOneScreen) {
  auto document = dir_.path() / "Two pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 2));
  ASSERT_TRUE(delegate().openDocument(document));
  ASSERT_TRUE(driver().waitFor([&] { return driver().find("Selected: 2 / 2") != nullptr; }, 30));
  driver().advance(1);
  auto previewModal = delegate().topModalController()->shared();
  auto preview = navigationOf(previewModal.get());
  ASSERT_NE(preview, nullptr);
  const auto inbox = dir_.path() / "Documents" / "Inbox" / "Two pages.pdf";
  ASSERT_TRUE(fs::exists(inbox));

  click(driver().find("Paper"));
  ASSERT_EQ(preview->viewControllers().size(), 2u);
  click(driver().find("titlebar_back_button"), 2);
  EXPECT_EQ(delegate().topModalController(), previewModal.get()) << "the preview is still open";
  EXPECT_EQ(preview->viewControllers().size(), 1u);
  EXPECT_NE(driver().find("Selected: 2 / 2"), nullptr);
  const auto removed = [&] { return !fs::exists(inbox); };
  EXPECT_FALSE(driver().waitFor(removed, 3)) << "the opened document is kept";

  // Let go, so that closing the preview can let go of its document.
  preview.reset();
  previewModal.reset();
  click(driver().find("titlebar_back_button"));
  EXPECT_EQ(driver().find("Selected: 2 / 2"), nullptr) << "Back closes the preview";
  EXPECT_TRUE(driver().waitFor(removed, 30)) << "its copy goes with it";

  auto menu = delegate().topModalController()->shared();
  click(driver().findByClass("NavbarPrintersGraphicButton"));
  auto hubModal = delegate().topModalController()->shared();
  auto hub = navigationOf(hubModal.get());
  ASSERT_NE(hubModal, menu);
  ASSERT_NE(hub, nullptr);
  click(driver().find("Wi-Fi printers"));
  ASSERT_EQ(hub->viewControllers().size(), 2u);
  click(driver().find("titlebar_back_button"), 2);
  EXPECT_EQ(delegate().topModalController(), hubModal.get()) << "the printers' list is still open";
  EXPECT_EQ(hub->viewControllers().size(), 1u);
  EXPECT_NE(driver().find("Wi-Fi printers"), nullptr);
}

// A mailbox of 50 mails, "Mail 1" the oldest; every FETCH answers the
// headers of the range it names.
class MailboxServer {
 public:
  static constexpr int kMails = 50;
  uint16_t port() const { return server_.port(); }
  size_t count(const std::string& prefix) const { return server_.count(prefix); }

 private:
  static std::string reply(const std::string& tag, const std::string& command) {
    const std::string ok = tag + " OK done\r\n";
    if (command.starts_with("LIST")) return "* LIST () \"/\" \"Tests\"\r\n" + ok;
    if (command.starts_with("SELECT") || command.starts_with("EXAMINE")) {
      return "* " + std::to_string(kMails) + " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY 7] ok\r\n" + ok;
    }
    unsigned first = 0, last = 0;
    if (std::sscanf(command.c_str(), "FETCH %u:%u", &first, &last) != 2) return ok;
    std::string out;
    for (unsigned n = first; n <= last && n <= unsigned(kMails); ++n) {
      const std::string header = "From: Sender <sender@example.org>\r\nSubject: Mail " + std::to_string(n) + "\r\n\r\n";
      out += "* " + std::to_string(n) + " FETCH (UID " + std::to_string(n) + " BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {" +
             std::to_string(header.size()) + "}\r\n" + header + ")\r\n";
    }
    return out + ok;
  }
  test::ScriptedImapServer server_{&MailboxServer::reply};
};

// The wheel turned down through the 21 newest mails reaches the end of the
// list, which fetches the 21 before them, once; turned up to the top and one
// notch on, it re-reads the mailbox.
TEST_F(RealWindow, TheWheelLoadsOlderMailsAtTheEndAndRereadsAtTheTop) {
  MailboxServer server;
  std::ostringstream said;
  std::istringstream setup(test::mailSetupScript(server.port(), false, false) +
                           "tap \"Tests\"\n"
                           "await \"Mail 50\" 30\n"
                           "wait 1\n");
  ui::ScriptRunner runner(driver(), said);
  auto failed = runner.run(setup);
  ASSERT_FALSE(failed) << *failed;
  ASSERT_EQ(server.count("FETCH 30:50"), 1u);
  ui::TableView* list = driver().frontTable();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->numberOfRowsInSection(0), 21);

  wheel(list, 40, true);
  EXPECT_TRUE(driver().waitFor([&] { return list->numberOfRowsInSection(0) == 42; }, 30))
      << "rows: " << list->numberOfRowsInSection(0);
  EXPECT_EQ(server.count("FETCH 9:29"), 1u);
  EXPECT_EQ(server.count("FETCH"), 2u) << "one page for one end";

  driver().advance(1);
  wheel(list, 80, false);
  EXPECT_TRUE(driver().waitFor([&] { return server.count("NOOP") >= 1; }, 30)) << "the mailbox is re-read";
  EXPECT_TRUE(driver().waitFor([&] { return !driver().find("Updating..."); }, 30));
}

}  // namespace
}  // namespace quorlane
