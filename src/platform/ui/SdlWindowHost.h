#pragma once
// Shows the window in an SDL2 window (X11 or Wayland): the mouse is the
// finger, the wheel scrolls, the keyboard types into the focused field, and
// the screen is redrawn when the tree changed or an animation runs. Ctrl+R
// turns a tablet between portrait and landscape. The application is active
// while the window is shown and focused, and in the background only while
// the window is hidden or minimised, never merely for losing the focus.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DeviceProfile.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace quorlane::ui {

class ViewController;
class Window;

class SdlWindowHost {
 public:
  // None when no window can be shown, with why in `problem` when given: no
  // window system answers (a display that cannot be reached makes SDL fall
  // back to a device nobody sees, which is no window either).
  static std::unique_ptr<SdlWindowHost> open(const DeviceProfile& profile, double scale,
                                             std::string* problem = nullptr);
  ~SdlWindowHost();
  SdlWindowHost(const SdlWindowHost&) = delete;
  SdlWindowHost& operator=(const SdlWindowHost&) = delete;

  Window& window() const { return *window_; }
  // The window system's identifier of the window (SDL_GetWindowFromID).
  uint32_t windowId() const;
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // Runs the main loop until the window is closed.
  void run();
  // Paints the tree now (also used by tests under Xvfb).
  void present();
  // What the window shows, read back from the renderer.
  gfx::Image readPixels() const;

 private:
  SdlWindowHost(SDL_Window* sdl, SDL_Renderer* renderer, double scale);
  void pump();
  void handleEvents();
  enum class State { Inactive, Active, Background };
  static State stateAfter(State state, uint8_t event);
  // Tells the application when the window's state changed.
  void settle(State state);
  void resizeToProfile();

  SDL_Window* sdl_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  double scale_;
  std::shared_ptr<Window> window_;
  Timer frameTimer_;
  bool mouseDown_ = false;
  State state_ = State::Inactive;
};

}  // namespace quorlane::ui
