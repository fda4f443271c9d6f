#include "core/ModalPresenter.h"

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
  if (!presenting) {
    if (completion) completion();
    return;
  }
  presenting->dismissViewControllerAnimated(animated, std::move(completion));
}

void ModalPresenter::setShared(std::weak_ptr<ModalPresenter> presenter) { installed() = std::move(presenter); }

}  // namespace quorlane
