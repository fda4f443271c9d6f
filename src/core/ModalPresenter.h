#pragma once
// What the screen containers need of the application's modal presentation:
// the top-most container, and presenting and closing a modal screen. The
// application delegate implements it and installs itself at launch; until
// then the containers find none and their modal actions do nothing.

#include <functional>
#include <memory>

namespace quorlane {

namespace ui {
class ViewController;
}

class ModalPresenter {
 public:
  virtual ~ModalPresenter() = default;

  // The last container presented from the window's root (the root itself
  // when nothing is presented).
  virtual ui::ViewController* topModalController() = 0;
  // Wraps `controller` in a new modal container and presents it.
  virtual void presentModalController(const std::shared_ptr<ui::ViewController>& controller) = 0;
  // Closes the top-most presented container, animated.
  virtual void dismissModalController() = 0;
  // Closes the top-most presented container and then runs `completion`, so
  // the next screen is presented only once this one is gone.
  virtual void dismissModalControllerAnimated(bool animated, std::function<void()> completion);
  // Whether `screen` shows in the top-most presented container, the one
  // the user sees.
  bool showsOnTop(ui::ViewController& screen);
  // Closes the presented container that shows `screen`, as
  // dismissModalControllerAnimated does, when it is the top-most one: an
  // answer closes its own screen only. A screen already closed, or one
  // under a screen presented since, stays as it is and `completion` does
  // not run. Answers whether it closes.
  bool dismissModalShowing(ui::ViewController& screen, bool animated = true,
                           std::function<void()> completion = {});

  // The presenter in use, or null. Held weakly: the application owns it.
  static std::shared_ptr<ModalPresenter> shared();
  static void setShared(std::weak_ptr<ModalPresenter> presenter);
};

}  // namespace quorlane
