#include "screens/about/InfoScreens.h"

#include "core/ModalPresenter.h"
#include "platform/foundation/Log.h"
#include "screens/containers/CustomNavigationController.h"

namespace quorlane {

void InfoScreens::present(const std::shared_ptr<ui::ViewController>& screen) {
  auto presenter = ModalPresenter::shared();
  if (!presenter) {
    QLOG_WARN("no modal presentation yet; {} not shown", screen->title());
    return;
  }
  presenter->presentModalController(std::make_shared<CustomNavigationController>(screen));
}

}  // namespace quorlane
