#pragma once
// Base of every screen: a white page, the weak links to the containers that
// show it, and the two ways one screen opens another, which behave the same
// on the phone (a push) and the tablet (a new detail of the split container).

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/ui/ViewController.h"
#include "screens/containers/CustomNavigationChild.h"

namespace quorlane {

class HXCustomSplitViewController;

class CustomViewController : public ui::ViewController, public CustomNavigationChild {
 public:
  void setCustomNavigationController(const std::shared_ptr<CustomNavigationController>& navigation) override {
    customNavigationController_ = navigation;
  }
  std::shared_ptr<CustomNavigationController> customNavigationController() const override {
    return customNavigationController_.lock();
  }
  // The split container whose menu column shows this screen.
  std::shared_ptr<HXCustomSplitViewController> hxSplitViewController() const { return hxSplitViewController_.lock(); }
  void setHxSplitViewController(const std::shared_ptr<HXCustomSplitViewController>& split) {
    hxSplitViewController_ = split;
  }

  void viewDidLoad() override;
  // Leaving (parent null) ends the screen's visit: see whileShown.
  void willMoveToParentViewController(ui::ViewController* parent) override;

  // Wraps the answer to a request this screen starts: it runs only while the
  // screen is still where the user left it when the request went out, and is
  // dropped once the screen has left (popped, replaced as a tablet's detail,
  // or gone). The screen itself is held weakly, so a request never keeps a
  // closed screen alive.
  template <class Answer>
  auto whileShown(Answer answer) {
    return [weak = std::weak_ptr<ui::ViewController>(shared()), visit = visit_,
            answer = std::move(answer)](auto&&... args) mutable {
      auto self = std::static_pointer_cast<CustomViewController>(weak.lock());
      if (!self || self->visit_ != visit) return;
      answer(std::forward<decltype(args)>(args)...);
    };
  }
  // Whether the screen has left since `visit` (visit()'s value at the time).
  uint64_t visit() const { return visit_; }
  bool hasLeftSince(uint64_t visit) const { return visit_ != visit; }

  // Closes this screen when it is the one the user sees on its navigation
  // (on the tablet, the split container showing it). A screen the user has
  // left, or one under a screen opened since, stays as it is: an answer
  // closes its own screen, never whatever is on top.
  void closeSelf(bool animated = true);

  // Tablet: replaces the split container's detail. Phone: pushes, animated.
  void pushDetailController(const std::shared_ptr<ui::ViewController>& controller);
  // Tablet: opens `menu` in a new split container (with a blank detail) as
  // the detail of this screen's split container. Phone: pushes `menu`.
  void pushSplitControllerWithMenu(const std::shared_ptr<ui::ViewController>& menu);

 private:
  std::weak_ptr<CustomNavigationController> customNavigationController_;
  std::weak_ptr<HXCustomSplitViewController> hxSplitViewController_;
  uint64_t visit_ = 0;
};

}  // namespace quorlane
