// Print of a long copied text from the clipboard screen, beside the same
// text opened as a .txt from the Shared list, each from the main menu of the
// whole program's screens in a headless window: how long from the tap until
// the preview has drawn its first page, and the longest the window went
// without answering meanwhile (the longest gap between two looks at the
// screens, which the window takes between two pieces of main-thread work).
// The text is prose in lines, 1 MiB unless QUORLANE_CLIPBOARD_TEXT_KIB says
// otherwise. Run it inside the private namespace:
//   scripts/netns-run.sh build/bench/bench-clipboard

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/AppDelegate.h"
#include "core/Globals.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ImageView.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Words of varied length in lines of some 70 characters, a blank line now and
// then, `bytes` long.
std::string prose(size_t bytes) {
  static const char* const kWords[] = {"the", "printer", "takes", "a", "page", "of", "text", "and", "lays",
                                       "every", "line", "out", "at", "its", "resolution", "before", "sending"};
  std::string text;
  size_t line = 0;
  for (size_t n = 0; text.size() < bytes; ++n) {
    const std::string word = kWords[(n * 7 + n / 3) % (sizeof kWords / sizeof *kWords)];
    text += word;
    line += word.size() + 1;
    if (line > 70) {
      text += n % 53 == 0 ? "\n\n" : "\n";
      line = 0;
    } else {
      text += ' ';
    }
  }
  text.resize(bytes);
  return text;
}

struct Outcome {
  double firstPage = -1;  // seconds from the tap until the preview drew a page; -1: never
  double held = 0;        // the longest the main loop did not turn
};

// The whole program's screens in a headless window, from the main menu.
struct App {
  // Screens slide in at once, as under a script; the work runs in real time.
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver window{ui::DeviceProfile::phone()};
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();

  App() {
    window.setRootViewController(delegate->application_didFinishLaunching(false));
    settle();
  }
  // Lets the screens come to rest after a tap.
  void settle() { window.advance(1); }
};

// Taps `print` and runs the main loop until the preview has drawn a page.
// The window looks at its screens between two pieces of main-thread work;
// the longest gap between two looks is the longest the window was held.
Outcome measure(App& app, const std::string& print) {
  Outcome outcome;
  const auto start = SteadyClock::now();
  auto last = start;
  if (!app.window.tap(print)) return outcome;
  const bool drawn = app.window.waitFor(
      [&] {
        const auto now = SteadyClock::now();
        outcome.held = std::max(outcome.held, secondsBetween(last, now));
        last = now;
        // The preview's first thumbnail, once its page is drawn into it.
        auto* page = dynamic_cast<ui::ImageView*>(app.window.find("Page 1"));
        return page && page->image();
      },
      600);
  if (drawn) outcome.firstPage = secondsBetween(start, SteadyClock::now());
  app.window.tap("titlebar_back_button");
  app.settle();
  app.window.tap("titlebar_back_button");
  app.settle();
  return outcome;
}

std::string shown(const Outcome& outcome) {
  char text[96];
  if (outcome.firstPage < 0) {
    std::snprintf(text, sizeof text, "no page within 10 minutes, held at most %.3f s", outcome.held);
  } else {
    std::snprintf(text, sizeof text, "first preview page after %.2f s, window held at most %.3f s", outcome.firstPage,
                  outcome.held);
  }
  return text;
}

void clipboardCase(size_t bytes) {
  test::TempDir dir("bench-clipboard");
  ::setenv("QUORLANE_DOCUMENTS", (dir / "Documents").c_str(), 1);
  ::setenv("QUORLANE_GROUP", (dir / "group").c_str(), 1);
  const std::string text = prose(bytes);

  // The text lies in the Shared list, and on the pasteboard: without a
  // window the pasteboard is the program's own, where the text is put as a
  // copy in another program would be read.
  test::writeFile(dir / "group" / "SharedItems" / "copied.txt", text);
  ui::Pasteboard::generalPasteboard().setString(text);
  App app;
  app.window.tap("Clipboard");
  app.settle();
  const Outcome clipboard = measure(app, "Print");
  app.window.tap("Shared");
  app.settle();
  const Outcome opened = measure(app, "copied.txt");

  std::printf("print clipboard text %.1f MiB: %s; the same text opened as a .txt: %s\n", double(bytes) / (1 << 20),
              shown(clipboard).c_str(), shown(opened).c_str());
}

}  // namespace
}  // namespace quorlane

int main() {
  using namespace quorlane;
  RunLoop::main();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* kib = std::getenv("QUORLANE_CLIPBOARD_TEXT_KIB");
  clipboardCase(kib ? size_t(std::atol(kib)) << 10 : size_t(1) << 20);
  return 0;
}
