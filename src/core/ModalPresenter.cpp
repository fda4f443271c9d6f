/*
 * Keeps the process-wide modal presenter behind a weak pointer and supplies the shared logic for
 * closing screens. dismissModalShowing closes only when showsOnTop finds the screen's view inside
 * the top presented container, then goes through dismissModalControllerAnimated, which asks that
 * container's presenter to dismiss it. Until setShared runs, or once the owner releases the
 * presenter, shared() answers null.
 */
#include "core/ModalPresenter.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace quorlane {

namespace {
std::weak_ptr<ModalPresenter>& installed() {
  static std::weak_ptr<ModalPresenter> presenter;
  return presenter;
}
}  // namespace

std::shared_ptr<ModalPresenter> ModalPresenter::shared() { return installed().lock(); }

void ModalPresenter::dismissModalControllerAnimated(bool animated, std::function<void()> completion) {
  auto* top = topModalController();
  auto* presenting = top ? top->presentingViewController() : nullptr;
  // With nothing presented the completion still runs at once, so a caller chaining the next screen
  // is not left waiting.
  if (!presenting) {
    if (completion) completion();
    return;
  }
  presenting->dismissViewControllerAnimated(animated, std::move(completion));
}

bool ModalPresenter::showsOnTop(ui::ViewController& screen) {
  auto* top = topModalController();
  if (!top || !top->presentingViewController() || top->isBeingDismissed()) return false;
  // The containers hold their screens' views, not always the screens
  // themselves: the view tells where a screen shows.
  return screen.isViewLoaded() && top->isViewLoaded() && screen.view()->isDescendantOfView(top->view().get());
}

bool ModalPresenter::dismissModalShowing(ui::ViewController& screen, bool animated,
                                         std::function<void()> completion) {
  if (!showsOnTop(screen)) return false;
  dismissModalControllerAnimated(animated, std::move(completion));
  return true;
}

void ModalPresenter::setShared(std::weak_ptr<ModalPresenter> presenter) { installed() = std::move(presenter); }

}  // namespace quorlane
