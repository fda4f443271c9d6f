#pragma once
// The one window: root of the view tree, owner of the root controller, the
// first responder and the touch in progress. Backends feed it touches and
// key input and paint it when it is dirty.

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace quorlane::ui {

class GestureRecognizer;
class ScrollView;
class ViewController;

class Window : public View {
 public:
  explicit Window(const Rect& frame);
  ~Window() override;
  const char* className() const override { return "Window"; }

  const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);
  void makeKeyAndVisible();
  bool isKeyWindow() const { return key_; }
  // The root controller, or the last controller presented on top of it.
  ViewController* topMostController() const;

  // The unsafe edges of the screen (notch, home indicator).
  EdgeInsets windowSafeAreaInsets() const { return safeArea_; }
  void setWindowSafeAreaInsets(const EdgeInsets& insets);

  // First responder.
  Responder* firstResponder() const;
  bool makeFirstResponder(Responder* responder);
  void forceResignFirstResponder();

  // Input from a backend or the test driver, in window points.
  void sendTouch(TouchPhase phase, Point location);
  bool isTracking() const { return touch_.has_value(); }
  void sendText(const std::string& text);
  void sendBackspace();
  void sendReturn();
  // Scroll-wheel or trackpad movement over `location`, in points.
  void sendScroll(Point location, double dx, double dy);
  // A pinch (Ctrl and the wheel on a desktop) over `location`: multiplies the
  // zoom of the scroll view under it.
  void sendZoom(Point location, double factor);

  // Drawing.
  void markDirty() { dirty_ = true; }
  bool isDirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }
  // Lays out every view that needs it (before painting or reading frames).
  void layoutTree() { layoutIfNeeded(); }

  // Screens go above `above` (or on top), always below the overlays that
  // alerts and popovers use.
  void insertContentView(const std::shared_ptr<View>& view, const View* above);
  void addOverlay(const std::shared_ptr<View>& overlay);

  // A view is leaving the tree or hiding: drop the touch and focus it holds.
  void viewWillLeave(View* view);
  // A recogniser took the touch: the view under the finger loses it.
  void recognizerDidRecognize(GestureRecognizer* recognizer);

 private:
  struct TouchState {
    Touch touch;
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    bool viewCancelled = false;
  };
  void deliver(TouchPhase phase, Point location);
  ScrollView* scrollViewAt(Point location, bool zooming);
  void cancelViewTouch();

  std::shared_ptr<ViewController> rootViewController_;
  std::weak_ptr<Responder> firstResponder_;
  Responder* firstResponderRaw_ = nullptr;
  std::optional<TouchState> touch_;
  std::vector<std::weak_ptr<View>> overlays_;
  Clock::TimePoint lastTapTime_{};
  Point lastTapLocation_;
  int tapCount_ = 0;
  EdgeInsets safeArea_;
  bool key_ = false;
  bool dirty_ = true;
};

}  // namespace quorlane::ui
