#pragma once
// The window library (SDL2) is opened when a window is first asked for, not
// with the program: it brings the X11, Wayland and sound libraries with it,
// which a headless or scripted run never uses and every start would pay for.

#include <optional>
#include <string>

namespace quorlane::ui::sdl {

// Opens the window library; why it cannot be opened, if so.
std::optional<std::string> load();

}  // namespace quorlane::ui::sdl
