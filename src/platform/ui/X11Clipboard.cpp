#include "platform/ui/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

#include "platform/foundation/Log.h"

namespace quorlane::ui {

namespace {

using Clock = std::chrono::steady_clock;

// A display connection with one unseen window to receive the text on.
class Requestor {
 public:
  Requestor() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // Increments arrive as new values of the property, told by these events.
    XSelectInput(display_, window_, PropertyChangeMask);
  }
  ~Requestor() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;

  Display* display() const { return display_; }
  Window window() const { return window_; }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

  // The next event of `type` for our window that `wanted` accepts; false when
  // the owner stays silent for the whole limit.
  template <typename Wanted>
  bool waitFor(int type, XEvent& event, const Wanted& wanted) {
    const auto deadline = Clock::now() + X11Clipboard::kOwnerSilence;
    for (;;) {
      while (XPending(display_) > 0) {
        XNextEvent(display_, &event);
        if (event.type == type && event.xany.window == window_ && wanted(event)) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&ready, 1, int(std::min<long long>(left, 1000)));
    }
  }

 private:
  Display* display_;
  Window window_ = 0;
};

struct Chunk {
  Atom type = None;
  int format = 0;
  std::string bytes;
  bool over = false;  // more than the bound was offered
};

// Reads the property whole, or up to just past `room` bytes, then deletes
// it: for an owner sending increments, the deletion asks for the next.
std::optional<Chunk> takeProperty(Requestor& requestor, Atom property, size_t room) {
  Chunk chunk;
  constexpr long kRequestLongs = 1 << 16;  // 256 KB a request
  for (long offset = 0;;) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(requestor.display(), requestor.window(), property, offset, kRequestLongs, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) != Success) {
      return std::nullopt;
    }
    chunk.type = type;
    chunk.format = format;
    // Items of format 32 are longs in memory; only text (format 8) is kept.
    if (data && format == 8) chunk.bytes.append(reinterpret_cast<const char*>(data), items);
    if (data) XFree(data);
    if (chunk.bytes.size() > room) {
      chunk.over = true;
      break;
    }
    if (after == 0 || format != 8) break;
    offset += long(items / 4);
  }
  XDeleteProperty(requestor.display(), requestor.window(), property);
  XFlush(requestor.display());
  return chunk;
}

std::string latin1ToUtf8(const std::string& latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      utf8 += char(c);
    } else {
      utf8 += char(0xC0 | (c >> 6));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

X11Clipboard::Text X11Clipboard::readText(size_t maxBytes, const std::string& tooLarge) {
  Requestor requestor;
  if (!requestor.display()) return {};
  const Atom clipboard = requestor.atom("CLIPBOARD");
  if (XGetSelectionOwner(requestor.display(), clipboard) == None) return {};
  const Atom property = requestor.atom("QUORLANE_CLIPBOARD");
  const Atom incremental = requestor.atom("INCR");
  const Atom utf8 = requestor.atom("UTF8_STRING");
  const std::string silent = "the program that holds the clipboard does not answer";

  // UTF-8 first; an owner that offers none may still give Latin-1 text.
  for (Atom target : {utf8, Atom(XA_STRING)}) {
    XConvertSelection(requestor.display(), clipboard, target, property, requestor.window(), CurrentTime);
    XFlush(requestor.display());
    XEvent event;
    if (!requestor.waitFor(SelectionNotify, event, [&](const XEvent& e) { return e.xselection.selection == clipboard; })) {
      return {std::nullopt, silent};
    }
    if (event.xselection.property == None) continue;  // no text of this kind
    auto first = takeProperty(requestor, property, maxBytes);
    if (!first) return {};
    std::string text;
    if (first->type == incremental) {
      // The owner now sends the text a piece at a time, each as a new value
      // of the property; an empty piece ends it.
      for (;;) {
        XEvent piece;
        const bool arrived = requestor.waitFor(PropertyNotify, piece, [&](const XEvent& e) {
          return e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
        });
        if (!arrived) return {std::nullopt, silent};
        auto next = takeProperty(requestor, property, maxBytes - text.size());
        if (!next) return {};
        if (next->over) return {std::nullopt, tooLarge};
        if (next->bytes.empty()) break;
        text += next->bytes;
      }
    } else {
      if (first->over) return {std::nullopt, tooLarge};
      if (first->format != 8) continue;
      text = std::move(first->bytes);
    }
    if (target == XA_STRING) text = latin1ToUtf8(text);
    QLOG_INFO("clipboard text read: {} bytes{}", text.size(), first->type == incremental ? " in increments" : "");
    if (text.empty()) return {};
    return {std::move(text), std::nullopt};
  }
  return {};
}

}  // namespace quorlane::ui
