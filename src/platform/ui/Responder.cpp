/*
 * Gives responders their default behaviour: each touch and key call is passed to nextResponder(),
 * so an event climbs the chain until a subclass overrides that call. First-responder status is
 * held by the responder's window, which these methods query and change.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Window.h"

namespace quorlane::ui {

void Responder::touchesBegan(const Touch& touch) {
  // With no next responder, the event is dropped.
  if (Responder* next = nextResponder()) next->touchesBegan(touch);
}
void Responder::touchesMoved(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesMoved(touch);
}
void Responder::touchesEnded(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesEnded(touch);
}
void Responder::touchesCancelled(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesCancelled(touch);
}

bool Responder::becomeFirstResponder() {
  Window* window = responderWindow();
  // Needs both a window and a subclass that opts in; the window itself then decides.
  if (!window || !canBecomeFirstResponder()) return false;
  return window->makeFirstResponder(this);
}

bool Responder::resignFirstResponder() {
  Window* window = responderWindow();
  // Resigning succeeds when there is nothing to resign, because there is no window or another
  // responder holds focus.
  if (!window || window->firstResponder() != this) return true;
  if (!canResignFirstResponder()) return false;
  window->forceResignFirstResponder();
  return true;
}

bool Responder::isFirstResponder() const {
  Window* window = responderWindow();
  return window && window->firstResponder() == this;
}

void Responder::insertText(const std::string& text) {
  if (Responder* next = nextResponder()) next->insertText(text);
}
void Responder::deleteBackward() {
  if (Responder* next = nextResponder()) next->deleteBackward();
}
void Responder::insertNewline() {
  if (Responder* next = nextResponder()) next->insertNewline();
}

}  // namespace quorlane::ui
