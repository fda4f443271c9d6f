#include "platform/ui/SdlWindowHost.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSnapshot.h"

namespace quorlane::ui {

namespace {
// Points scrolled per wheel notch.
constexpr double kWheelStep = 40;
// Zoom factor per wheel notch with Ctrl held.
constexpr double kZoomStep = 1.1;
}  // namespace

std::unique_ptr<SdlWindowHost> SdlWindowHost::open(const DeviceProfile& profile, double scale,
                                                   std::string* problem) {
  // SDL's video layer starts once and stays for the life of the process:
  // quitting it unloads the display libraries it opened.
  static const std::optional<std::string> videoProblem = []() -> std::optional<std::string> {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string(SDL_GetError());
    // Unless the user picked a driver, only a window system shows a window:
    // SDL tries the screen's own device or an off-screen one when the
    // display named cannot be reached.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (env::text("SDL_VIDEODRIVER") || driver == "x11" || driver == "wayland") return std::nullopt;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (auto display = env::text("DISPLAY")) return "no window system answers at DISPLAY=" + *display;
    return "no window system answers at WAYLAND_DISPLAY=" + env::text("WAYLAND_DISPLAY", "");
  }();
  if (videoProblem) {
    QLOG_INFO("no display for a window: {}", *videoProblem);
    if (problem) *problem = *videoProblem;
    return nullptr;
  }
  Device::current().setProfile(profile);
  Device::current().setScreenScale(scale);
  int w = int(std::lround(profile.size.width * scale)), h = int(std::lround(profile.size.height * scale));
  SDL_Window* sdl = SDL_CreateWindow("Quorlane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
  if (!sdl) {
    QLOG_INFO("cannot open a window: {}", SDL_GetError());
    if (problem) *problem = SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    QLOG_INFO("cannot draw into the window: {}", SDL_GetError());
    if (problem) *problem = SDL_GetError();
    SDL_DestroyWindow(sdl);
    return nullptr;
  }
  return std::unique_ptr<SdlWindowHost>(new SdlWindowHost(sdl, renderer, scale));
}

SdlWindowHost::SdlWindowHost(SDL_Window* sdl, SDL_Renderer* renderer, double scale)
    : sdl_(sdl), renderer_(renderer), scale_(scale) {
  window_ = std::make_shared<Window>(Device::current().screenBounds());
  window_->setWindowSafeAreaInsets(Device::current().profile().safeArea);
  Application::shared().setWindow(window_);
  Application::shared().setRecordsURLsOnly(false);
  window_->makeKeyAndVisible();
  SDL_StartTextInput();
  frameTimer_ = Timer(std::chrono::milliseconds(16), [this] { pump(); }, true);
}

SdlWindowHost::~SdlWindowHost() {
  frameTimer_.cancel();
  window_->setRootViewController(nullptr);
  if (Application::shared().window() == window_) Application::shared().setWindow(nullptr);
  if (texture_) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(sdl_);
}

uint32_t SdlWindowHost::windowId() const { return SDL_GetWindowID(sdl_); }

void SdlWindowHost::setRootViewController(std::shared_ptr<ViewController> controller) {
  window_->setRootViewController(std::move(controller));
}

void SdlWindowHost::run() {
  present();
  RunLoop::main().run();
}

void SdlWindowHost::pump() {
  handleEvents();
  bool animating = Animator::shared().pendingCount() > 0;
  if (window_->isDirty() || animating) present();
}

void SdlWindowHost::present() {
  gfx::Image image = WindowSnapshot::render(*window_, scale_);
  if (!image) return;
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.width(),
                                 image.height());
    if (!texture_) {
      QLOG_ERROR("cannot make the window's texture: {}", SDL_GetError());
      return;
    }
  }
  SDL_UpdateTexture(texture_, nullptr, image.data(), image.stride());
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

gfx::Image SdlWindowHost::readPixels() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
  gfx::Image image = gfx::Image::create(w, h);
  if (!image) return {};
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, image.mutableData(), image.stride()) != 0) {
    QLOG_WARN("cannot read the window back: {}", SDL_GetError());
    return {};
  }
  image.markDirty();
  return image;
}

void SdlWindowHost::resizeToProfile() {
  const DeviceProfile& p = Device::current().profile();
  SDL_SetWindowSize(sdl_, int(std::lround(p.size.width * scale_)), int(std::lround(p.size.height * scale_)));
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  window_->setWindowSafeAreaInsets(p.safeArea);
  window_->setFrame(Device::current().screenBounds());
}

void SdlWindowHost::handleEvents() {
  SDL_Event e;
  // The window's state counts once the events at hand are read: a window
  // system may hide and show a window while mapping it, which is no trip to
  // the background.
  State state = state_;
  auto at = [&](int x, int y) { return Point{x / scale_, y / scale_}; };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // The window manager's close: the application may ask first.
      case SDL_QUIT: Application::shared().requestClose(); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          mouseDown_ = true;
          window_->sendTouch(TouchPhase::Began, at(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_) window_->sendTouch(TouchPhase::Moved, at(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          window_->sendTouch(TouchPhase::Ended, at(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEWHEEL: {
        // Where the pointer was at this notch: the events of a frame are
        // read together, and the pointer may have moved on since.
        int x = e.wheel.mouseX, y = e.wheel.mouseY;
        if (SDL_GetModState() & KMOD_CTRL) {
          window_->sendZoom(at(x, y), std::pow(kZoomStep, e.wheel.y));
        } else {
          window_->sendScroll(at(x, y), -e.wheel.x * kWheelStep, -e.wheel.y * kWheelStep);
        }
        break;
      }
      case SDL_TEXTINPUT: window_->sendText(e.text.text); break;
      case SDL_KEYDOWN: {
        bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        switch (e.key.keysym.sym) {
          case SDLK_BACKSPACE: window_->sendBackspace(); break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER: window_->sendReturn(); break;
          case SDLK_a:
            if (ctrl) {
              if (Responder* r = window_->firstResponder()) r->selectAll();
            }
            break;
          case SDLK_r:
            if (ctrl && Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
              bool landscape = isLandscape(Device::current().statusBarOrientation());
              InterfaceOrientation next = landscape ? InterfaceOrientation::Portrait : InterfaceOrientation::LandscapeLeft;
              Device::current().setProfile(Device::current().profile().rotated(next));
              resizeToProfile();
              Device::current().setOrientation(deviceOrientationFor(next));
            }
            break;
          default: break;
        }
        break;
      }
      // Only this window's own events: SDL reports every window of the process.
      case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(sdl_)) break;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) window_->markDirty();
        state = stateAfter(state, e.window.event);
        break;
      default: break;
    }
  }
  settle(state);
}

SdlWindowHost::State SdlWindowHost::stateAfter(State state, uint8_t event) {
  switch (event) {
    // Shown, given back from the task bar or focused: the user works in the
    // window.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED: return State::Active;
    // Another window has the keyboard; this one is still on the screen.
    case SDL_WINDOWEVENT_FOCUS_LOST: return state == State::Active ? State::Inactive : state;
    // Out of sight: the program is in the background.
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED: return State::Background;
    default: return state;
  }
}

void SdlWindowHost::settle(State state) {
  if (state == state_) return;
  state_ = state;
  // Each way back from losing focus counts as becoming active again.
  if (state == State::Active) Application::shared().becomeActive();
  if (state == State::Background) Application::shared().enterBackground();
}

}  // namespace quorlane::ui
