#pragma once
// A screen: owns a view that it loads on first use, hears appearance and
// rotation, holds child controllers and presents other controllers modally.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

class View;
class Window;
class NavigationController;
class NavigationItem;

class ViewController : public Responder {
 public:
  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  std::shared_ptr<ViewController> shared() { return std::static_pointer_cast<ViewController>(shared_from_this()); }

  // The view, loaded (loadView, then viewDidLoad) on first access.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);
  virtual void loadView();
  virtual void viewDidLoad() {}

  virtual std::string title() const { return title_; }
  virtual void setTitle(std::string title) { title_ = std::move(title); }

  // Appearance: sent by presentation and by containers that forward them.
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  // Rotation. The toolkit only posts the orientation notification; containers
  // forward these calls to their content.
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/, double /*duration*/) {}
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) {}
  InterfaceOrientation interfaceOrientation() const;

  // Child controllers.
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
  ViewController* parentViewController() const { return parent_; }

  // Modal presentation. The completion runs exactly once: after the
  // transition, at once when there is nothing to dismiss, and also when a
  // presentation is refused (one is already running or shown).
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
  ViewController* presentingViewController() const { return presenting_; }
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  // A presentation or dismissal is running somewhere in this chain.
  bool isTransitioning() const;

  // The system navigation controller this screen is on, and its bar items.
  NavigationController* navigationController() const;
  NavigationItem& navigationItem();

  Responder* nextResponder() const override;
  Window* responderWindow() const override;
  // The window showing this controller, or the key window.
  Window* window() const;

  // Seconds a presentation slides.
  static constexpr double kTransitionDuration = 0.3;

 protected:
  // The view if it has been loaded; never loads it.
  View* loadedView() const { return view_.get(); }

 private:
  friend class View;
  void finishPresentation(const std::shared_ptr<ViewController>& presented, std::function<void()> completion);
  void finishDismissal(const std::shared_ptr<ViewController>& presented, std::function<void()> completion);
  ViewController* presentationRoot();
  Rect presentedFrame(const ViewController& presented) const;

  std::shared_ptr<View> view_;
  std::string title_;
  std::vector<std::shared_ptr<ViewController>> children_;
  ViewController* parent_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  std::unique_ptr<NavigationItem> navigationItem_;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  bool loading_ = false;
};

}  // namespace quorlane::ui
