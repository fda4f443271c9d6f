#include "platform/ui/ApplicationHost.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/SdlLibrary.h"
#include "platform/ui/SdlWindowHost.h"
#include "platform/ui/ViewController.h"

namespace quorlane::ui {

namespace {
bool hasDisplay() {
  return env::text("DISPLAY") || env::text("WAYLAND_DISPLAY");
}
}  // namespace

int ApplicationHost::run(const HostOptions& options, const std::function<std::shared_ptr<ViewController>()>& makeRoot,
                         std::ostream& output, std::ostream& errors) {
  if (options.script) {
    // Read before anything starts: a script that cannot be read is said at once.
    std::ifstream script(*options.script);
    std::error_code folder;
    if (!script || std::filesystem::is_directory(*options.script, folder)) {
      const std::string reason = std::strerror(script ? EISDIR : errno);
      errors << program_invocation_short_name << ": cannot read script " << options.script->string() << ": " << reason
             << "\n";
      return 1;
    }
    if (!options.headless && !hasDisplay()) {
      // Said to whoever wonders whether a machine without one can run it.
      errors << program_invocation_short_name
             << ": no display found (DISPLAY and WAYLAND_DISPLAY are unset), and none is needed: a script drives "
                "the screens without a window (shot FILE writes the screen as a PNG; --headless leaves this note "
                "out)\n";
    }
    // Scripted runs are repeatable: time moves only while the script or the
    // program waits.
    ScopedVirtualClock clock;
    HeadlessDriver driver(options.profile, options.scale);
    driver.setRootViewController(makeRoot());
    // No window system tells a headless run it is in front: it always is.
    Application::shared().becomeActive();
    ScriptRunner runner(driver, output);
    if (auto error = runner.run(script)) {
      // Named after the program that ran it: quorlane or qfpext.
      errors << program_invocation_short_name << ": script failed at " << *error << "\n";
      return 1;
    }
    return 0;
  }
  if (!options.headless && !hasDisplay()) {
    errors << program_invocation_short_name
           << ": no display found (DISPLAY and WAYLAND_DISPLAY are unset); running without a window\n";
  }
  if (!options.headless && hasDisplay()) {
    // A user who asked for a window and would get none is told why.
    if (auto missing = sdl::load()) {
      errors << program_invocation_short_name << ": cannot open a window: " << *missing << "\n";
      return 1;
    }
    std::string problem;
    if (auto host = SdlWindowHost::open(options.profile, options.scale, &problem)) {
      host->setRootViewController(makeRoot());
      host->run();
      return 0;
    }
    // Then as without a display: said once, and the run goes on without a window.
    errors << program_invocation_short_name << ": cannot open a window: " << problem
           << "; running without a window\n";
  }
  if (options.unattended) options.unattended();
  HeadlessDriver driver(options.profile, options.scale);
  driver.setRootViewController(makeRoot());
  Application::shared().becomeActive();
  RunLoop::main().run();
  return 0;
}

}  // namespace quorlane::ui
