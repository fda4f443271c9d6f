#include "screens/containers/ModalPresenter.h"

namespace quorlane {

namespace {
std::weak_ptr<ModalPresenter>& installed() {
  static std::weak_ptr<ModalPresenter> presenter;
  return presenter;
}
}  // namespace

std::shared_ptr<ModalPresenter> ModalPresenter::shared() { return installed().lock(); }

void ModalPresenter::setShared(std::weak_ptr<ModalPresenter> presenter) { installed() = std::move(presenter); }

}  // namespace quorlane
