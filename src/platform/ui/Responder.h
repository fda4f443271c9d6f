#pragma once
// Base of views and view controllers: receives touches and key input and
// passes what it does not handle to the next responder.

#include <memory>
#include <string>

#include "platform/ui/Touch.h"

namespace quorlane::ui {

class Window;

class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder() = default;

  // View -> its controller (when it is the controller's view) or superview;
  // controller -> the superview of its view, or the presenting controller.
  virtual Responder* nextResponder() const { return nullptr; }

  // Unhandled touches travel up the chain.
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);

  // First responder: one per window; key input goes to it.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;

  // Key input, delivered to the first responder.
  virtual void insertText(const std::string& text);
  virtual void deleteBackward();
  virtual void insertNewline();
  virtual void selectAll() {}

  // The window this responder shows in, if any.
  virtual Window* responderWindow() const { return nullptr; }

 protected:
  // Called by the window when focus arrives or leaves.
  friend class Window;
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};

}  // namespace quorlane::ui
