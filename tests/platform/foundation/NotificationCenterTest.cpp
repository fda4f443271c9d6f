/*
 * These tests cover a notification center that calls every observer whose name or poster matches a
 * post, passing along the post's user info. addObserver answers a handle, and the handler is
 * called only while that handle lives. Destroying or resetting the handle stops further calls,
 * even when the handler itself does it. Posting and adding or dropping observers may happen on
 * several threads at once.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorlane {
namespace {

TEST(NotificationCenterTest, DeliversByNameAndPosterWithUserInfo) {
  NotificationCenter center;
  int poster = 0, other = 0;
  std::vector<std::string> seen;
  // An observer with a name and a null poster matches that name from any poster. One with an empty
  // name and a poster matches every post by that poster. So "endSearch" from other reaches neither
  // observer.
  auto byName = center.addObserver("SETPRINTPROGRESS", nullptr, [&](const Notification& n) {
    seen.push_back("name:" + n.userInfo.at("progress").description());
  });
  auto byPoster = center.addObserver("", &poster, [&](const Notification& n) { seen.push_back("poster:" + n.name); });
  center.post("SETPRINTPROGRESS", &poster, {{"progress", 0.5}});
  center.post("endSearch", &other);
  center.post("startScan", &poster);
  EXPECT_EQ(seen, (std::vector<std::string>{"name:0.5", "poster:SETPRINTPROGRESS", "poster:startScan"}));
}

TEST(NotificationCenterTest, DestroyedObserverIsNotCalled) {
  NotificationCenter center;
  int calls = 0;
  {
    auto observer = center.addObserver("endSearch", nullptr, [&](const Notification&) { ++calls; });
    center.post("endSearch");
  }
  center.post("endSearch");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, HandlerMayRemoveItself) {
  NotificationCenter center;
  int calls = 0;
  NotificationCenter::Observer observer;
  observer = center.addObserver("x", nullptr, [&](const Notification&) {
    ++calls;
    observer.reset();
  });
  center.post("x");
  center.post("x");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, PostingFromManyThreadsWhileObserversComeAndGo) {
  NotificationCenter center;
  std::atomic<int> calls{0};
  auto keeper = center.addObserver("tick", nullptr, [&](const Notification&) { ++calls; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        auto transient = center.addObserver("tick", nullptr, [](const Notification&) {});
        center.post("tick");
      }
    });
  }
  for (auto& t : threads) t.join();
  // Only keeper counts: 4 threads times 500 posts gives 2000. Each transient observer goes away at
  // the end of its loop pass.
  EXPECT_EQ(calls.load(), 2000);
}

}  // namespace
}  // namespace quorlane
