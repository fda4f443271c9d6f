// Each SDL entry point the program uses is defined here under SDL's own name
// and forwards to the library opened on first use, so the window code stays
// written against SDL's header. Without the library every call fails as
// SDL reports failures (SDL_GetError says which library is missing), and
// nothing asks the clipboard of a window system that was never started.

#include "platform/ui/SdlLibrary.h"

#include <SDL.h>

#include "platform/foundation/LazyLibrary.h"

namespace quorlane::ui::sdl {

namespace {
QUORLANE_LAZY_LIBRARY(library, "libSDL2-2.0.so.0")
}  // namespace

std::optional<std::string> load() {
  if (library().handle()) return std::nullopt;
  return library().error();
}

}  // namespace quorlane::ui::sdl

#define QUORLANE_SDL_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(quorlane::ui::sdl::library(), Result, name, missing, Params, Args)

QUORLANE_SDL_FORWARD(int, SDL_Init, -1, (Uint32 flags), (flags))
QUORLANE_SDL_FORWARD(void, SDL_QuitSubSystem, void(), (Uint32 flags), (flags))
QUORLANE_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, nullptr, (void), ())
QUORLANE_SDL_FORWARD(const char*, SDL_GetError, quorlane::ui::sdl::library().error().c_str(), (void), ())
QUORLANE_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, nullptr, (const char* title, int x, int y, int w, int h, Uint32 flags),
                     (title, x, y, w, h, flags))
QUORLANE_SDL_FORWARD(void, SDL_DestroyWindow, void(), (SDL_Window * window), (window))
QUORLANE_SDL_FORWARD(Uint32, SDL_GetWindowID, 0, (SDL_Window * window), (window))
QUORLANE_SDL_FORWARD(void, SDL_SetWindowSize, void(), (SDL_Window * window, int w, int h), (window, w, h))
QUORLANE_SDL_FORWARD(SDL_Renderer*, SDL_CreateRenderer, nullptr, (SDL_Window * window, int index, Uint32 flags),
                     (window, index, flags))
QUORLANE_SDL_FORWARD(void, SDL_DestroyRenderer, void(), (SDL_Renderer * renderer), (renderer))
QUORLANE_SDL_FORWARD(int, SDL_GetRendererOutputSize, -1, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))
QUORLANE_SDL_FORWARD(int, SDL_RenderClear, -1, (SDL_Renderer * renderer), (renderer))
QUORLANE_SDL_FORWARD(int, SDL_RenderCopy, -1,
                     (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target),
                     (renderer, texture, source, target))
QUORLANE_SDL_FORWARD(void, SDL_RenderPresent, void(), (SDL_Renderer * renderer), (renderer))
QUORLANE_SDL_FORWARD(int, SDL_RenderReadPixels, -1,
                     (SDL_Renderer * renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch),
                     (renderer, rect, format, pixels, pitch))
QUORLANE_SDL_FORWARD(SDL_Texture*, SDL_CreateTexture, nullptr,
                     (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
                     (renderer, format, access, w, h))
QUORLANE_SDL_FORWARD(int, SDL_UpdateTexture, -1,
                     (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
                     (texture, rect, pixels, pitch))
QUORLANE_SDL_FORWARD(void, SDL_DestroyTexture, void(), (SDL_Texture * texture), (texture))
QUORLANE_SDL_FORWARD(int, SDL_PollEvent, 0, (SDL_Event * event), (event))
QUORLANE_SDL_FORWARD(Uint32, SDL_GetMouseState, 0, (int* x, int* y), (x, y))
QUORLANE_SDL_FORWARD(SDL_Keymod, SDL_GetModState, KMOD_NONE, (void), ())
QUORLANE_SDL_FORWARD(void, SDL_StartTextInput, void(), (void), ())
QUORLANE_SDL_FORWARD(SDL_bool, SDL_HasClipboardText, SDL_FALSE, (void), ())
QUORLANE_SDL_FORWARD(char*, SDL_GetClipboardText, nullptr, (void), ())
QUORLANE_SDL_FORWARD(int, SDL_SetClipboardText, -1, (const char* text), (text))
QUORLANE_SDL_FORWARD(void, SDL_free, void(), (void* memory), (memory))

#undef QUORLANE_SDL_FORWARD

// Asked before every clipboard use: a run that never opened the library has
// no window system's clipboard, and asking must not open it.
extern "C" Uint32 SDL_WasInit(Uint32 flags) {
  auto& library = quorlane::ui::sdl::library();
  if (!library.isOpen()) return 0;
  static const auto target = library.entry<decltype(&::SDL_WasInit)>("SDL_WasInit");
  return target ? target(flags) : 0;
}
