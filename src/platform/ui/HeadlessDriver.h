#pragma once
// Runs the view tree without a display and drives it as a user would: finds
// views by text, class, tag or accessibility id, taps and drags through real
// hit testing, types, answers alerts, rotates, moves the Clock and writes
// the screen to PNG. Tests and scripted runs use it; install a VirtualClock
// first so that waits cost no time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

class TableView;
class ViewController;
class Window;
struct AlertModel;

class HeadlessDriver {
 public:
  explicit HeadlessDriver(const DeviceProfile& profile = DeviceProfile::phone(), double scale = 1);
  // Finds, waits and looks in a window shown by someone else (a real window
  // whose input comes from the window system).
  explicit HeadlessDriver(std::shared_ptr<Window> window, double scale = 1);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  Window& window() const { return *window_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);

  // Time.
  // Runs posted work and layout until nothing is left that is due now.
  void runUntilIdle();
  // Moves the Clock on (firing timers and animation completions on the way).
  void advance(double seconds);
  // Lets up to `seconds` of wall-clock time pass until `done` answers true,
  // for work that answers in real time (peers on the network, worker
  // threads). A virtual Clock keeps pace with the wall clock meanwhile, so
  // timers fall due as they would in a real run; only a screen being
  // presented or dismissed runs its frames at once, as settle() does.
  // Answers whether `done` held.
  bool waitFor(const std::function<bool()>& done, double seconds);

  // Finding. Only views on screen count: in the window, not hidden, not
  // transparent. The frontmost match wins.
  View* find(const std::string& text) const;
  // Every view on screen that `text` names, in reading order (top to bottom,
  // then left to right): its shown text, accessibility label or identifier,
  // or the name of its image. A control and its own label count once.
  std::vector<View*> findShowing(const std::string& text) const;
  View* findByAccessibilityIdentifier(const std::string& id) const;
  View* findByTag(int tag) const;
  View* findByClass(const std::string& className, size_t index = 0) const;
  std::vector<View*> findAll(const std::function<bool(const View&)>& match) const;
  Rect frameInWindow(const View* view) const;
  bool isOnScreen(const View* view) const;

  // Touches, in window points.
  void touchDown(Point p);
  void touchMove(Point p);
  void touchUp(Point p);
  void touchCancel();
  // Lets a screen being presented or dismissed come to rest, for up to
  // `limitSeconds`: until then it covers part of the screen below it, which
  // already shows, so a finger aimed at that screen would land on it.
  void settle(double limitSeconds = 5);
  // A tap in the middle of the view's visible part; false when it is not on screen.
  bool tap(const View* view);
  bool tap(const std::string& text);
  bool tap(TableView& table, const IndexPath& path);
  // The accessory (detail) button of the table row that holds `view`.
  bool tapAccessory(const View* view);
  // The frontmost table on screen.
  TableView* frontTable() const;
  bool longPress(const View* view, double seconds = 0.6);
  // Drags from the middle of `view` by (dx, dy) in steps; lifts the finger
  // when `release` (otherwise the finger stays down for dragEnd()).
  bool drag(const View* view, double dx, double dy, bool release = true, int steps = 10);
  void dragEnd();

  // Keyboard, to the first responder.
  void type(const std::string& text);
  void pressReturn();
  void deleteBackward();
  void paste(const std::string& text);
  void wheel(Point p, double dx, double dy);

  // Alerts.
  const AlertModel* currentAlert() const;
  bool answerAlert(int buttonIndex);
  bool answerAlert(const std::string& buttonTitle);
  bool fillAlert(int fieldIndex, const std::string& text);

  // Device.
  void rotate(InterfaceOrientation orientation);
  void setDevice(const DeviceProfile& profile);

  // Screen.
  gfx::Image render() const;
  bool snapshot(const std::filesystem::path& png) const;
  // One line per visible view: class, frame in window points and text.
  std::string dump() const;

 private:
  // How long waitFor() sleeps at most between two looks while nothing is
  // posted to the main thread.
  static constexpr std::chrono::milliseconds kPollInterval{10};

  // Whether a screen is being presented or dismissed.
  bool transitioning() const;
  // Runs a transition's frames on a virtual Clock, up to `limitSeconds` of it.
  void playTransition(double limitSeconds);
  Point centerOf(const View* view) const;
  std::shared_ptr<Window> window_;
  double scale_;
  std::optional<Point> finger_;
  // Set while waitFor() checks right after laying the tree out: the first
  // look needs no layout of its own.
  mutable bool laidOut_ = false;
};

}  // namespace quorlane::ui
