#pragma once
// The text the X window system's clipboard holds, read from its owner over a
// connection of our own to the display DISPLAY names. Owners hand a large
// text over in increments (the INCR protocol: GTK past some 256 KB, Tk past
// 4 KB); each increment is taken as it comes, so a text of any size arrives
// whole, up to the bound asked for.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quorlane::ui {

class X11Clipboard {
 public:
  struct Text {
    // The text as UTF-8; none when nobody owns the clipboard or its owner
    // offers no text.
    std::optional<std::string> text;
    // Why no text came although an owner offers one: over the bound, or the
    // owner stopped answering.
    std::optional<std::string> problem;
  };
  // How long the owner may stay silent, at the start and between increments.
  static constexpr std::chrono::milliseconds kOwnerSilence{5000};

  // Reads the clipboard's text of at most `maxBytes`. `tooLarge` is the
  // problem told past the bound. Blocks while the owner answers.
  static Text readText(size_t maxBytes, const std::string& tooLarge);
};

}  // namespace quorlane::ui
