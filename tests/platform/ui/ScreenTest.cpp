// What the screen shows: the demo tree driven end to end (also by script),
// snapshots that are not blank, and the real SDL window under Xvfb showing
// the same pixels as the headless renderer.

#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <filesystem>
#include <sstream>
#include <thread>

#include "UiFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/AlertModel.h"
#include "DemoController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/SdlWindowHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSnapshot.h"
#include "support/TempDir.h"
#include "integration/support/LoopbackServer.h"
#include "platform/foundation/http/HttpClient.h"

extern char** environ;

namespace quorlane::ui {
namespace {

// Distinct colours in the picture: a blank screen has one or two.
size_t colours(const gfx::Image& image) {
  std::set<uint32_t> seen;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
  }
  return seen.size();
}

class ScreenTest : public UiFixture {
 protected:
  void SetUp() override { driver.setRootViewController(DemoController::makeRoot()); }
};

TEST_F(ScreenTest, DemoTreeRunsThroughTheDriver) {
  auto* nav = dynamic_cast<NavigationController*>(driver.window().rootViewController().get());
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(driver.tap("Details"));
  driver.advance(0.3);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(driver.frameInWindow(driver.find("Done")).x(), 20);
  driver.tap("Done");
  driver.advance(0.3);
  ASSERT_TRUE(driver.tap("Alert"));
  ASSERT_NE(driver.currentAlert(), nullptr);
  EXPECT_EQ(driver.currentAlert()->buttons.size(), 1u);
  EXPECT_NE(driver.dump().find("\"Hello\""), std::string::npos);
  driver.answerAlert(0);
  EXPECT_EQ(driver.find("Hello"), nullptr);
}

TEST_F(ScreenTest, ScriptWritesASnapshotAndReportsTheFailingLine) {
  test::TempDir dir("ui-script");
  auto png = dir.path() / "demo.png";
  std::istringstream script("# demo\nexpect \"Toolkit\"\ntap \"Alert\"\nshot \"" + png.string() +
                            "\"\nanswer \"OK\"\n");
  std::ostringstream out;
  ScriptRunner runner(driver, out);
  EXPECT_EQ(runner.run(script), std::nullopt);
  gfx::Image image = gfx::ImageDecoder::load(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 375);
  EXPECT_GT(colours(image), 10u);

  std::istringstream broken("expect \"Toolkit\"\n\ntap \"Nowhere\"\n");
  EXPECT_EQ(runner.run(broken), "line 3: nothing on screen shows \"Nowhere\"");
  std::istringstream unknown("fly away\n");
  EXPECT_TRUE(runner.run(unknown)->starts_with("line 1: unknown command"));
}

TEST_F(ScreenTest, ScriptAwaitsWhatArrivesInRealTimeWhileTheClockKeepsPace) {
  // A label filled in by a worker thread, as a printer's answer would be,
  // and a one-second Clock timer that must fire during the wait.
  auto label = std::make_shared<Label>(Rect{0, 300, 200, 30});
  driver.window().rootViewController()->view()->addSubview(label);
  bool timerFired = false;
  Timer timer(std::chrono::seconds(1), [&] { timerFired = true; });
  std::thread worker([label] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    dispatch::main([label] { label->setText("Answered"); });
  });
  std::ostringstream out;
  ScriptRunner runner(driver, out);
  std::istringstream script("await \"Answered\" 10\nawait \"Never\" 0.05\n");
  EXPECT_EQ(runner.run(script), "line 2: \"Never\" did not appear within 0.05 s");
  worker.join();
  EXPECT_TRUE(timerFired);
  std::istringstream bad("await \"Answered\" soon\n");
  EXPECT_EQ(runner.run(bad), "line 1: await needs a number of seconds");

  // An alert that comes up later is awaited by its title or a button.
  std::thread asker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    AlertModel model;
    model.title = "Printer found";
    model.message = "Set it up?";
    model.buttons = {{"Start"}};
    dispatch::main([model] { AlertPresenter::shared().present(model); });
  });
  std::istringstream prompt("await \"Start\" 10\nexpect \"Printer found\"\nanswer \"Start\"\nexpect-no \"Start\"\n");
  EXPECT_EQ(runner.run(prompt), std::nullopt);
  asker.join();
}

TEST_F(ScreenTest, AWaitSleepsBetweenLooksAndSeesWhatAnotherThreadChanges) {
  // A peer's thread changes its state without posting to the main thread.
  std::atomic<bool> answered{false};
  std::thread peer([&answered] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    answered = true;
  });
  int looks = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(driver.waitFor(
      [&] {
        ++looks;
        return answered.load();
      },
      10));
  peer.join();
  // A wait that never sleeps looks thousands of times in those 0.3 s.
  EXPECT_LT(looks, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ScreenTest, AScriptedBlockingRequestToASilentServerEndsAtItsIdleLimit) {
  // The server reads the request and never answers; it hangs up only when
  // the wait it was part of has ended, or to end a run that would hang.
  test::LoopbackServer server;
  std::atomic<bool> ended{false};
  auto silent = std::async(std::launch::async, [&] {
    auto peer = server.accept();
    for (auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !ended && std::chrono::steady_clock::now() < giveUp;) {
      peer.receive(std::chrono::milliseconds(50));
    }
  });
  // A button that waits on the main thread for the answer, as the
  // application's blocking requests do, and shows how the request ended.
  auto outcome = std::make_shared<Label>(Rect{0, 300, 300, 30});
  auto ask = Button::buttonWithType(ButtonType::System);
  ask->setTitle("Ask", controlstate::Normal);
  ask->setFrame({0, 340, 200, 44});
  ask->addTarget(
      [&](Control&) {
        HttpRequest request{"GET", "http://" + server.address() + "/", {}, {}, {}};
        request.idleLimit = std::chrono::seconds(2);
        std::optional<HttpResult> result;
        HttpClient::shared().start(request, {nullptr, [&](HttpResult r) { result = std::move(r); }});
        RunLoop::main().runUntil([&] { return result.has_value(); }, std::chrono::seconds(30));
        outcome->setText(!result ? "no end" : result->error ? *result->error : "answered");
      },
      controlevent::TouchUpInside);
  auto* root = driver.window().rootViewController()->view().get();
  root->addSubview(outcome);
  root->addSubview(ask);

  std::ostringstream out;
  ScriptRunner runner(driver, out);
  std::istringstream script("tap \"Ask\"\nexpect \"The request timed out.\"\n");
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(runner.run(script), std::nullopt) << "the request ended with \"" << outcome->text() << "\"";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  ended = true;
  silent.get();
}

// Thirty rows that all read "Printer", each with a details button.
class SameRows : public TableViewController {
 public:
  int tableView_numberOfRowsInSection(TableView&, int) override { return 30; }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& table, const IndexPath&) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("Printer");
    cell->setAccessoryType(TableViewCellAccessoryType::DetailButton);
    return cell;
  }
  void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path.row); }
  void tableView_accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) override {
    details.push_back(path.row);
  }
  std::vector<int> selected, details;
};

TEST_F(ScreenTest, ScriptReachesControlsByLabelImageIndexRowAndAccessory) {
  auto rows = std::make_shared<SameRows>();
  driver.setRootViewController(rows);
  // Two buttons over the table: a titled one with its own label, one that is only an image.
  int started = 0, checked = 0;
  auto titled = Button::buttonWithType(ButtonType::System);
  titled->setFrame({10, 600, 100, 40});
  titled->setTitle("Go", controlstate::Normal);
  titled->setAccessibilityLabel("Start printing");
  titled->addTarget([&](Control&) { ++started; }, controlevent::TouchUpInside);
  auto pictured = Button::buttonWithType(ButtonType::Custom);
  pictured->setFrame({200, 600, 50, 50});
  pictured->setImage(Image::imageNamed("icon_ok"), controlstate::Normal);
  pictured->addTarget([&](Control&) { ++checked; }, controlevent::TouchUpInside);
  driver.window().addSubview(titled);
  driver.window().addSubview(pictured);

  std::ostringstream out;
  ScriptRunner runner(driver, out);
  std::istringstream script(
      "tap \"Printer\" 2\naccessory \"Printer\" 3\nrow 25\ntap \"Start printing\"\ntap \"icon_ok\"\n");
  EXPECT_EQ(runner.run(script), std::nullopt);
  EXPECT_EQ(rows->selected, (std::vector<int>{1, 25}));
  EXPECT_EQ(rows->details, std::vector<int>{2});
  EXPECT_EQ(started, 1);
  EXPECT_EQ(checked, 1);

  const std::pair<const char*, const char*> failures[] = {
      {"tap \"Printer\" 0", "line 1: the index after \"Printer\" counts from 1"},
      {"row 30", "line 1: the table has no row 30"},
      {"accessory \"Go\"", "line 1: \"Go\" is not in a row with an accessory"},
  };
  for (auto [line, error] : failures) {
    std::istringstream one(line);
    EXPECT_EQ(runner.run(one), error) << line;
  }
  std::istringstream many("tap \"Printer\" 99\n");
  EXPECT_TRUE(runner.run(many)->starts_with("line 1: only ")) << "only the rows on screen count";
  titled->removeFromSuperview();
  pictured->removeFromSuperview();
}

TEST_F(ScreenTest, RotationSwitchesTheTabletProfile) {
  driver.setDevice(DeviceProfile::tablet());
  EXPECT_EQ(driver.window().bounds().size, (Size{768, 1024}));
  driver.rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(driver.window().bounds().size, (Size{1024, 768}));
  // The navigation bar follows the window's width.
  auto* nav = dynamic_cast<NavigationController*>(driver.window().rootViewController().get());
  EXPECT_EQ(nav->navigationBar()->width(), 1024);
}

// An X server of our own for the window tests; skipped where none is
// installed. SDL opens its display once per process, so the tests share one.
class Xvfb {
 public:
  Xvfb() {
    for (int display = 90; display < 120; ++display) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
      std::string name = ":" + std::to_string(display);
      const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "800x1100x24", "-nolisten", "tcp", nullptr};
      if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return;
      for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      display_ = name;
      return;
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

Xvfb& xServer() {
  static Xvfb server;
  return server;
}

// A real window on the shared X server, showing the demo screens.
class SdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Xvfb& server = xServer();
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
    display_.emplace("DISPLAY", server.display().c_str());
    host = SdlWindowHost::open(DeviceProfile::phone(), 1);
    if (!host) GTEST_SKIP() << "SDL cannot open a window on " << server.display();
    host->setRootViewController(DemoController::makeRoot());
  }

  std::optional<test::ScopedEnv> display_;
  ScopedVirtualClock clock_;
  std::unique_ptr<SdlWindowHost> host;
};

TEST_F(SdlWindow, ShowsTheSamePixelsAsTheHeadlessRenderer) {
  host->present();
  gfx::Image shown = host->readPixels();
  gfx::Image expected = WindowSnapshot::render(host->window(), 1);
  ASSERT_FALSE(shown.isNull());
  ASSERT_EQ(shown.width(), expected.width());
  ASSERT_EQ(shown.height(), expected.height());
  size_t differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if ((shown.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
}

// The window system's events decide the application's state: shown is
// active, another window taking the focus leaves it in the foreground, and
// only a hidden window is in the background.
TEST_F(SdlWindow, IsInTheBackgroundOnlyWhileHidden) {
  int active = 0, background = 0, foreground = 0;
  auto& center = NotificationCenter::defaultCenter();
  auto counting = [&](const char* name, int& count) {
    return center.addObserver(name, nullptr, [&count](const Notification&) { ++count; });
  };
  auto observers = {counting(Application::DidBecomeActiveNotification, active),
                    counting(Application::DidEnterBackgroundNotification, background),
                    counting(Application::WillEnterForegroundNotification, foreground)};
  // The host reads the window system's events on its frame timer.
  auto pumpUntil = [&](const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      RunLoop::main().advanceClock(std::chrono::milliseconds(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Whatever else the events bring in a moment more.
    for (int i = 0; i < 20; ++i) {
      RunLoop::main().advanceClock(std::chrono::milliseconds(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  SDL_Window* window = SDL_GetWindowFromID(host->windowId());
  ASSERT_NE(window, nullptr);
  SDL_SetWindowInputFocus(window);
  EXPECT_TRUE(pumpUntil([&] { return active >= 1; }));
  EXPECT_EQ(active, 1) << "shown and focused is one activation";

  // Another program's window takes the keyboard.
  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  pumpUntil([] { return false; });
  SDL_SetWindowInputFocus(other);
  pumpUntil([] { return false; });
  EXPECT_EQ(background, 0) << "an unfocused window is still in front of the user";

  SDL_SetWindowInputFocus(window);
  EXPECT_TRUE(pumpUntil([&] { return active == 2; })) << "focus coming back is an activation";
  EXPECT_EQ(foreground, 0);

  SDL_HideWindow(window);
  EXPECT_TRUE(pumpUntil([&] { return background == 1; }));
  SDL_ShowWindow(window);
  EXPECT_TRUE(pumpUntil([&] { return foreground == 1 && active == 3; }));
  SDL_DestroyWindow(other);
}

}  // namespace
}  // namespace quorlane::ui
