#pragma once
// Starts the view tree the way the program was asked to: in an SDL window
// when a display exists, otherwise headless; a script, when given, drives
// the headless tree on a virtual clock and decides the exit status.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "platform/ui/DeviceProfile.h"

namespace quorlane::ui {

class ViewController;

struct HostOptions {
  DeviceProfile profile = DeviceProfile::phone();
  double scale = 1;
  bool headless = false;
  std::optional<std::filesystem::path> script;
  // Called before the root is built when the screens run with neither a
  // window nor a script: nobody can answer them, so the root must end the
  // run itself.
  std::function<void()> unattended;
};

class ApplicationHost {
 public:
  // Builds the root with `makeRoot` once the window exists and runs until
  // the window closes or the script ends. Answers the exit status.
  static int run(const HostOptions& options, const std::function<std::shared_ptr<ViewController>()>& makeRoot,
                 std::ostream& output, std::ostream& errors);
};

}  // namespace quorlane::ui
