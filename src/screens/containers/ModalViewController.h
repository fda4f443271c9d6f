#pragma once
// The full-screen container of the window's root content and of every modal
// screen. It pins its content to the safe area, paints a strip behind the
// status bar while it is shown, and hands appearance and rotation calls on
// to the content, which is not a child controller.

#include <memory>

#include "platform/ui/ViewController.h"

namespace quorlane {

class ModalViewController : public ui::ViewController {
 public:
  // Height of the strip behind the status bar.
  static constexpr double kStatusStripHeight = 40;

  // Loads the container's view (and its strip) before the content is added.
  static std::shared_ptr<ModalViewController> initWithContentController(std::shared_ptr<ui::ViewController> content);

  const std::shared_ptr<ui::ViewController>& contentController() const { return contentController_; }
  void setContentController(std::shared_ptr<ui::ViewController> content);
  const std::shared_ptr<ui::View>& statusView() const { return statusView_; }
  void setStatusView(std::shared_ptr<ui::View> view) { statusView_ = std::move(view); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
  void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
  void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

 private:
  std::shared_ptr<ui::ViewController> contentController_;
  std::shared_ptr<ui::View> statusView_;
};

}  // namespace quorlane
