/*
 * Checks that WiFiReachability posts WIFIREACHABILITY_CHANGED only when its connected state flips.
 * A scripted monitor returns flags the test rewrites between calls, and the test drives each
 * re-read itself. With the stock monitor, the interface named in QUORLANE_WIFI_INTERFACE decides
 * the answer.
 */
#include <gtest/gtest.h>

#include "connectivity/discovery/WiFiReachability.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

struct ScriptedMonitor : net::LinkMonitor {
  // Points at the test's own optional, so assigning that variable changes what flags() returns
  // next; the variable must outlive the monitor.
  std::optional<net::ReachabilityFlags>* state;
  explicit ScriptedMonitor(std::optional<net::ReachabilityFlags>* s) : state(s) {}
  // The callback is dropped, so a new state reaches the object only when the test calls
  // reachabilityChanged itself.
  bool start(std::function<void()>) override { return true; }
  std::optional<net::ReachabilityFlags> flags() const override { return *state; }
};

int countPosts(const std::function<void()>& work) {
  int posts = 0;
  // The observer lives only for this call, so posts made outside work are not counted.
  auto observer = NotificationCenter::defaultCenter().addObserver("WIFIREACHABILITY_CHANGED", nullptr,
                                                                  [&](const Notification&) { ++posts; });
  work();
  return posts;
}

TEST(WiFiReachability, AnnouncesOnlyChanges) {
  std::optional<net::ReachabilityFlags> state = net::ReachabilityFlags{true, false};
  std::unique_ptr<WiFiReachability> on;
  // Construction reads the flags at once: a connected start posts one change, while the
  // disconnected start at the end of this test posts none.
  EXPECT_EQ(countPosts([&] { on = std::make_unique<WiFiReachability>(std::make_unique<ScriptedMonitor>(&state)); }), 1);
  EXPECT_TRUE(on->connectedToWiFi());
  EXPECT_EQ(countPosts([&] { on->reachabilityChanged(); }), 0);

  struct Step {
    std::optional<net::ReachabilityFlags> flags;
    bool connected;
  } steps[] = {{net::ReachabilityFlags{true, true}, false},  // needs a connection first
               {net::ReachabilityFlags{true, false}, true},
               {std::nullopt, false},                         // unreadable
               {net::ReachabilityFlags{false, false}, false}};
  // Holds the previous expected state: from true, the steps go false, true, false, false, so the
  // expected posts are 1, 1, 1, 0.
  bool was = true;
  for (auto& step : steps) {
    state = step.flags;
    EXPECT_EQ(countPosts([&] { on->reachabilityChanged(); }), step.connected != was ? 1 : 0);
    EXPECT_EQ(on->connectedToWiFi(), step.connected);
    was = step.connected;
  }

  std::unique_ptr<WiFiReachability> off;
  EXPECT_EQ(countPosts([&] { off = std::make_unique<WiFiReachability>(std::make_unique<ScriptedMonitor>(&state)); }), 0);
  EXPECT_FALSE(off->connectedToWiFi());
}

TEST(WiFiReachability, FollowsTheNamedInterface) {
  {
    test::ScopedEnv interface("QUORLANE_WIFI_INTERFACE", "lo");
    // The inner block ends the first ScopedEnv before the second one sets the variable, so each
    // object reads only its own interface name.
    EXPECT_TRUE(WiFiReachability(std::make_unique<net::LinkMonitor>()).connectedToWiFi());
  }
  test::ScopedEnv interface("QUORLANE_WIFI_INTERFACE", "no-such-if0");
  EXPECT_FALSE(WiFiReachability(std::make_unique<net::LinkMonitor>()).connectedToWiFi());
}

}  // namespace
}  // namespace quorlane
