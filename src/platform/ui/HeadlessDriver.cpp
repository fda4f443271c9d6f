/*
 * Drives a window's view tree without a display. Each action (tap, drag, typing, an alert answer,
 * a rotation) feeds input or state into the window and then calls runUntilIdle, which alternates
 * layout and the main run loop's due work until a pass runs nothing or 100 rounds have passed.
 * Finding walks the visible tree with the frontmost branch first and keeps only views that pass
 * isOnScreen. Taps aim at the centre of the part of a view left after its clipping ancestors cut
 * it. Time moves through advance, waitFor and settle, which either step a virtual Clock directly
 * or wait on the run loop against the wall clock. The laidOut_ flag lets the predicate that
 * waitFor checks skip one layout in findAll.
 */
#include "platform/ui/HeadlessDriver.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <utility>

#include <fmt/format.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSnapshot.h"

namespace quorlane::ui {

namespace {
// Converts fractional seconds to the Clock's tick type through duration_cast, which truncates
// toward zero; 1.0/60, for example, becomes about 16.67 ms at whatever resolution Clock::Duration
// has.
Clock::Duration toDuration(double seconds) {
  return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
}

// Depth first, front to back: the last subview is the frontmost.
void collect(View& view, const std::function<bool(const View&)>& match, std::vector<View*>& out) {
  // A hidden or nearly transparent view prunes its whole subtree, so nothing inside it can match;
  // 0.01 is the same cutoff that isOnScreen and dump use.
  if (view.isHidden() || view.alpha() < 0.01) return;
  auto subs = view.subviews();
  // Subviews are visited from last to first, and each view is pushed after its own descendants. So
  // out begins with the deepest view of the frontmost branch, and front() is the frontmost,
  // innermost match.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(**it, match, out);
  if (match(view)) out.push_back(&view);
}
}  // namespace

// Builds its own window at the profile's screen size and makes it the application's window. The
// profile and the scale are set on the shared Device, and nothing shown here resets them when the
// driver is destroyed.
HeadlessDriver::HeadlessDriver(const DeviceProfile& profile, double scale) : scale_(scale) {
  Device::current().setProfile(profile);
  Device::current().setScreenScale(scale);
  window_ = std::make_shared<Window>(Device::current().screenBounds());
  window_->setWindowSafeAreaInsets(profile.safeArea);
  window_->makeKeyAndVisible();
  Application::shared().setWindow(window_);
  Application::shared().setRecordsURLsOnly(true);
}

// Adopts an existing window without touching the Device or Application settings; the destructor
// still clears this window's root view controller.
HeadlessDriver::HeadlessDriver(std::shared_ptr<Window> window, double scale)
    : window_(std::move(window)), scale_(scale) {}

// Alerts are dropped and the root controller detached first. The application's window is cleared
// only if it is still this one, so a window installed by other code is left in place.
HeadlessDriver::~HeadlessDriver() {
  AlertPresenter::shared().reset();
  window_->setRootViewController(nullptr);
  if (Application::shared().window() == window_) Application::shared().setWindow(nullptr);
  // Let completions that still hold screens run against a closed window.
  RunLoop::main().runPending();
}

void HeadlessDriver::setRootViewController(std::shared_ptr<ViewController> controller) {
  window_->setRootViewController(std::move(controller));
  runUntilIdle();
}

// Each round lays the tree out and then drains the main run loop's due work; work that ran may
// have changed views, so the next round lays out again. The cap of 100 rounds keeps work that
// keeps reposting itself from hanging the caller, and the final layoutTree leaves the tree laid
// out even then.
void HeadlessDriver::runUntilIdle() {
  for (int round = 0; round < 100; ++round) {
    window_->layoutTree();
    // Nothing ran since the tree was laid out: it stands as it is.
    if (RunLoop::main().runPending() == 0) return;
  }
  window_->layoutTree();
}

// The first runUntilIdle runs work that is already due before the clock moves; the last one lays
// out whatever the moved clock fired.
void HeadlessDriver::advance(double seconds) {
  runUntilIdle();
  // A virtual Clock jumps forward at once. A real one is run until now() reaches the target, with
  // the same duration as the run loop's timeout.
  if (Clock::current().isVirtual()) {
    RunLoop::main().advanceClock(toDuration(seconds));
  } else {
    auto until = Clock::current().now() + toDuration(seconds);
    RunLoop::main().runUntil([&] { return Clock::current().now() >= until; }, toDuration(seconds));
  }
  runUntilIdle();
}

// Each pass settles the tree, tests done, and then gives the run loop up to kPollInterval, or
// plays a transition's frames, before testing again. The deadline is measured on steady_clock, so
// it counts real time even when the Clock is virtual; false means it passed without done holding.
bool HeadlessDriver::waitFor(const std::function<bool()>& done, double seconds) {
  using std::chrono::steady_clock;
  // Shared with any wait the application runs inside a task here (a blocking
  // request), so the time such a wait lets pass is counted once.
  RunLoop::Pace pace;
  const auto deadline = steady_clock::now() + toDuration(seconds);
  for (;;) {
    runUntilIdle();
    // A wait wakes for every task a worker posts: the check looks at the tree
    // just laid out instead of walking it once more.
    laidOut_ = true;
    const bool met = done();
    // Cleared even when done() never called findAll, so a later, unrelated findAll still lays the
    // tree out.
    laidOut_ = false;
    if (met) return true;
    const auto now = steady_clock::now();
    if (now >= deadline) return false;
    if (Clock::current().isVirtual() && transitioning()) {
      // A screen sliding in or out answers to the Clock alone: its frames
      // run at once, as before a tap, while the work that answers in real
      // time goes on.
      playTransition(std::chrono::duration<double>(deadline - now).count());
    } else {
      // Asleep until a task is posted, a watched descriptor is ready or the
      // next timer falls due: work that answers from another thread is
      // taken up the moment it does. What changes on another thread without
      // posting (a peer's state in a test) is looked at every kPollInterval.
      bool woken = false;
      // The predicate answers false on its first call and true on every later one, so runUntil
      // stops at its second check at the latest, or at the timeout. The timeout is the smaller of
      // the time left and kPollInterval: 10 ms when 2 s remain, 3 ms when 3 ms remain.
      RunLoop::main().runUntil([&woken] { return std::exchange(woken, true); },
                             std::chrono::duration_cast<Clock::Duration>(std::min<steady_clock::duration>(
                                 deadline - now, kPollInterval)));
    }
    pace.keep();
  }
}

// Only the root view controller is asked; with no root there is never a transition.
bool HeadlessDriver::transitioning() const {
  const auto& root = window_->rootViewController();
  return root && root->isTransitioning();
}

void HeadlessDriver::playTransition(double limitSeconds) {
  // Plays at most limitSeconds*60 frames of 1/60 s each: 5 s allows up to 300 frames. It stops as
  // soon as the transition ends, and with limitSeconds of 0 or less it plays none.
  for (int frame = 0; transitioning() && frame < limitSeconds * 60; ++frame) {
    RunLoop::main().advanceClock(toDuration(1.0 / 60));
    runUntilIdle();
  }
}

std::vector<View*> HeadlessDriver::findAll(const std::function<bool(const View&)>& match) const {
  // Lays the tree out unless waitFor has just done so. The exchange also clears the flag, so only
  // the first findAll in a done() check skips layout.
  if (!std::exchange(laidOut_, false)) window_->layoutTree();
  std::vector<View*> out;
  // isOnScreen further drops views with a hidden or transparent ancestor and views lying wholly
  // outside the window's bounds.
  collect(*window_, [&](const View& v) { return match(v) && isOnScreen(&v); }, out);
  return out;
}

namespace {
// What a user or a script can name a view by.
bool names(const View& v, const std::string& text) {
  // Shown text, accessibility label and identifier are checked for every view. Past that, an
  // ImageView that holds an image is matched only by that image's name, and a Button only by its
  // current image's name.
  if (v.displayText() == text || v.accessibilityLabel() == text || v.accessibilityIdentifier() == text) return true;
  if (auto* image = dynamic_cast<const ImageView*>(&v); image && image->image()) return image->image()->name() == text;
  if (auto* button = dynamic_cast<const Button*>(&v)) {
    auto shown = button->currentImage();
    return shown && shown->name() == text;
  }
  return false;
}
}  // namespace

View* HeadlessDriver::find(const std::string& text) const {
  auto shows = [&](const View& v) { return names(v, text); };
  auto all = findAll(shows);
  if (all.empty()) return nullptr;
  // A button and its title label show the same text: answer the button.
  View* found = all.front();
  while (found->superview() && shows(*found->superview())) found = found->superview();
  // Starts at the frontmost, innermost match and climbs while each parent also matches, so the
  // result is the outermost view in that matching chain.
  return found;
}

std::vector<View*> HeadlessDriver::findShowing(const std::string& text) const {
  auto all = findAll([&](const View& v) { return names(v, text); });
  // A control or a row and the label inside it count once, as the outer view.
  std::vector<View*> found;
  for (View* v : all) {
    bool inner = false;
    for (View* up = v->superview(); up && !inner; up = up->superview()) {
      inner = std::find(all.begin(), all.end(), up) != all.end();
    }
    if (!inner) found.push_back(v);
  }
  // Sorts by the top-left corner in window coordinates, y first and x only when y is equal: (200,
  // 40) comes before (10, 50). stable_sort keeps views with the same origin in frontmost-first
  // order. frameInWindow lays the tree out on every call.
  std::stable_sort(found.begin(), found.end(), [&](View* a, View* b) {
    Rect fa = frameInWindow(a), fb = frameInWindow(b);
    return fa.y() != fb.y() ? fa.y() < fb.y() : fa.x() < fb.x();
  });
  return found;
}

View* HeadlessDriver::findByAccessibilityIdentifier(const std::string& id) const {
  auto all = findAll([&](const View& v) { return v.accessibilityIdentifier() == id; });
  return all.empty() ? nullptr : all.front();
}

View* HeadlessDriver::findByTag(int tag) const {
  auto all = findAll([&](const View& v) { return v.tag() == tag; });
  return all.empty() ? nullptr : all.front();
}

// index counts matches in frontmost-first order, so 0 is the frontmost; an index past the end
// gives null. The class name must match exactly.
View* HeadlessDriver::findByClass(const std::string& className, size_t index) const {
  auto all = findAll([&](const View& v) { return className == v.className(); });
  return index < all.size() ? all[index] : nullptr;
}

Rect HeadlessDriver::frameInWindow(const View* view) const {
  // Lays out first so the frame reflects pending changes; converting to nullptr yields the frame
  // in window points.
  window_->layoutTree();
  return view->convertRectToView(view->bounds(), nullptr);
}

// A view counts only if it is in this driver's window, every view up its chain is visible and at
// least 0.01 opaque, and its frame meets the window's bounds at least in part. Unlike
// frameInWindow, this does not lay the tree out first.
bool HeadlessDriver::isOnScreen(const View* view) const {
  if (!view || view->window() != window_.get()) return false;
  for (const View* v = view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
  }
  return view->convertRectToView(view->bounds(), nullptr).intersects(window_->bounds());
}

Point HeadlessDriver::centerOf(const View* view) const {
  Rect visible = frameInWindow(view);
  // Only the part inside every clipping ancestor can take a tap.
  for (const View* v = view->superview(); v; v = v->superview()) {
    if (v->clipsToBounds()) visible = visible.intersection(v->convertRectToView(v->bounds(), nullptr));
  }
  visible = visible.intersection(window_->bounds());
  return visible.center();
}

void HeadlessDriver::touchDown(Point p) {
  // finger_ records where the finger is down, so touchCancel, drag and dragEnd can end the touch
  // in place.
  finger_ = p;
  window_->sendTouch(TouchPhase::Began, p);
}

void HeadlessDriver::touchMove(Point p) {
  finger_ = p;
  window_->sendTouch(TouchPhase::Moved, p);
}

void HeadlessDriver::touchUp(Point p) {
  finger_.reset();
  window_->sendTouch(TouchPhase::Ended, p);
}

void HeadlessDriver::touchCancel() {
  // With no finger down, the cancel is sent at the origin.
  Point p = finger_.value_or(Point{});
  finger_.reset();
  window_->sendTouch(TouchPhase::Cancelled, p);
}

// Runs pending work first and returns at once when no transition is under way. A virtual Clock
// then plays frames; a real one waits up to limitSeconds of wall time for the transition to end.
void HeadlessDriver::settle(double limitSeconds) {
  runUntilIdle();
  if (!transitioning()) return;
  if (Clock::current().isVirtual()) {
    playTransition(limitSeconds);
  } else {
    waitFor([&] { return !transitioning(); }, limitSeconds);
  }
}

bool HeadlessDriver::tap(const View* view) {
  if (!isOnScreen(view)) {
    QLOG_WARN("cannot tap a view that is not on screen");
    return false;
  }
  Point p = centerOf(view);
  // Down and up go to the same point with no clock movement between them, so the gesture is a
  // plain tap with no duration.
  touchDown(p);
  touchUp(p);
  runUntilIdle();
  return true;
}

bool HeadlessDriver::tap(const std::string& text) {
  View* view = find(text);
  if (!view) {
    QLOG_WARN("no view shows \"{}\"", text);
    return false;
  }
  return tap(view);
}

bool HeadlessDriver::tap(TableView& table, const IndexPath& path) {
  // The scroll is not animated, so the row is in place at once. The cell is fetched only after
  // runUntilIdle has laid the scrolled table out; a missing cell gives false.
  table.scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
  runUntilIdle();
  auto cell = table.cellForRowAtIndexPath(path);
  return cell && tap(cell.get());
}

// Climbs from view, itself included, to the first enclosing TableViewCell, then touches the middle
// of the accessory strip at the cell's right edge. A cell spanning x 0 to 320 with a 44-point
// accessory is touched at x 298, halfway down the cell.
bool HeadlessDriver::tapAccessory(const View* view) {
  const View* v = view;
  while (v && !dynamic_cast<const TableViewCell*>(v)) v = v->superview();
  auto* cell = static_cast<const TableViewCell*>(v);
  if (!cell || !isOnScreen(cell) || cell->accessoryWidth() <= 0) return false;
  Rect frame = frameInWindow(cell);
  Point p{frame.maxX() - cell->accessoryWidth() / 2, frame.midY()};
  touchDown(p);
  touchUp(p);
  runUntilIdle();
  return true;
}

TableView* HeadlessDriver::frontTable() const {
  auto all = findAll([](const View& v) { return dynamic_cast<const TableView*>(&v) != nullptr; });
  // Frontmost because findAll lists matches frontmost first; a table nested inside another table
  // comes before the outer one.
  return all.empty() ? nullptr : static_cast<TableView*>(all.front());
}

bool HeadlessDriver::longPress(const View* view, double seconds) {
  if (!isOnScreen(view)) return false;
  Point p = centerOf(view);
  touchDown(p);
  // The finger stays down while advance moves the Clock by seconds, so timers waiting for a hold
  // fire between the down and the up.
  advance(seconds);
  touchUp(p);
  runUntilIdle();
  return true;
}

bool HeadlessDriver::drag(const View* view, double dx, double dy, bool release, int steps) {
  if (!isOnScreen(view)) return false;
  Point start = centerOf(view);
  // Steps below 1 become 1. Step i moves the finger to start plus (dx, dy) times i/steps, so the
  // last move lands exactly on the target: dx 100 in 10 steps moves 10 points per step.
  steps = std::max(1, steps);
  touchDown(start);
  for (int i = 1; i <= steps; ++i) {
    // A frame's worth of time per step, so the release speed is real.
    if (Clock::current().isVirtual()) RunLoop::main().advanceClock(toDuration(1.0 / 60));
    touchMove({start.x + dx * i / steps, start.y + dy * i / steps});
  }
  // finger_ holds the last moved point, so the lift happens exactly where the drag ended.
  if (release) touchUp(*finger_);
  runUntilIdle();
  return true;
}

void HeadlessDriver::dragEnd() {
  // Sends no touch when no finger is down, but still runs pending work.
  if (finger_) touchUp(*finger_);
  runUntilIdle();
}

void HeadlessDriver::type(const std::string& text) {
  window_->sendText(text);
  runUntilIdle();
}

void HeadlessDriver::pressReturn() {
  window_->sendReturn();
  runUntilIdle();
}

void HeadlessDriver::deleteBackward() {
  window_->sendBackspace();
  runUntilIdle();
}

// A paste is delivered exactly like typing the same text.
void HeadlessDriver::paste(const std::string& text) { type(text); }

void HeadlessDriver::wheel(Point p, double dx, double dy) {
  window_->sendScroll(p, dx, dy);
  runUntilIdle();
}

const AlertModel* HeadlessDriver::currentAlert() const { return AlertPresenter::shared().current(); }

bool HeadlessDriver::answerAlert(int buttonIndex) {
  bool ok = AlertPresenter::shared().press(buttonIndex);
  // The press result is returned only after the application has reacted to the press.
  runUntilIdle();
  return ok;
}

bool HeadlessDriver::answerAlert(const std::string& buttonTitle) {
  bool ok = AlertPresenter::shared().press(buttonTitle);
  runUntilIdle();
  return ok;
}

bool HeadlessDriver::fillAlert(int fieldIndex, const std::string& text) {
  // Unlike answering, filling a field runs no pending work.
  return AlertPresenter::shared().fill(fieldIndex, text);
}

void HeadlessDriver::rotate(InterfaceOrientation orientation) {
  // The profile is rotated first and applied through setDevice, which resizes the window; the
  // device orientation is set afterwards, and runUntilIdle then runs whatever the change posted.
  DeviceProfile turned = Device::current().profile().rotated(orientation);
  setDevice(turned);
  Device::current().setOrientation(deviceOrientationFor(orientation));
  runUntilIdle();
}

void HeadlessDriver::setDevice(const DeviceProfile& profile) {
  Device::current().setProfile(profile);
  // Insets and frame both change before the single runUntilIdle, so the tree is laid out against
  // the new screen with both changes in place.
  window_->setWindowSafeAreaInsets(profile.safeArea);
  window_->setFrame(Device::current().screenBounds());
  runUntilIdle();
}

gfx::Image HeadlessDriver::render() const { return WindowSnapshot::render(*window_, scale_); }

bool HeadlessDriver::snapshot(const std::filesystem::path& png) const {
  gfx::Image image = render();
  // False when rendering gives an empty image or writing the PNG fails.
  return image && WindowSnapshot::writePng(image, png);
}

// Walks subviews in stored order, back to front, and skips no view for lying outside the window,
// unlike findAll. Each depth indents by two spaces, for example "  Label (16, 100, 288, 21) \"Hi\"
// #title".
std::string HeadlessDriver::dump() const {
  window_->layoutTree();
  std::ostringstream out;
  std::function<void(const View&, int)> walk = [&](const View& v, int depth) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    Rect f = v.convertRectToView(v.bounds(), nullptr);
    out << std::string(size_t(depth) * 2, ' ') << v.className()
        << fmt::format(" ({:g}, {:g}, {:g}, {:g})", f.x(), f.y(), f.width(), f.height());
    if (std::string text = v.displayText(); !text.empty()) out << " \"" << text << "\"";
    if (!v.accessibilityIdentifier().empty()) out << " #" << v.accessibilityIdentifier();
    out << "\n";
    for (auto& sub : v.subviews()) walk(*sub, depth + 1);
  };
  walk(*window_, 0);
  return out.str();
}

}  // namespace quorlane::ui
