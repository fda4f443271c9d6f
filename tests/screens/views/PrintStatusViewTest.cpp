// The status overlay's progress bar: it follows "SETPRINTPROGRESS" from any
// thread, shows only for transports that report progress, and starts empty.

#include <gtest/gtest.h>

#include <thread>

#include "core/Globals.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "screens/views/CustomProgressView.h"
#include "screens/views/PrintStatusView.h"

namespace quorlane {
namespace {

TEST(PrintStatusViewTest, TheBarFollowsProgressPostedFromAnyThread) {
  ScopedGlobals scoped;
  auto view = std::make_shared<PrintStatusView>();
  auto& bar = view->progressView();
  // Right of the 110-point counter, inside the 300-point box.
  EXPECT_EQ(bar->frame(), (ui::Rect{120, 42, 140, 8}));
  auto innerLeft = [&] { return bar->completeView()->frame().x(); };

  view->setStartedWithType(1, 0);
  view->setPage(1, 4);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(innerLeft(), -140);
  std::thread([] { NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", nullptr, {{"progress", Value(0.25)}}); })
      .join();
  EXPECT_EQ(innerLeft(), -140);  // moved on the main thread only
  RunLoop::main().runPending();
  EXPECT_FLOAT_EQ(bar->progress(), 0.25f);
  EXPECT_DOUBLE_EQ(innerLeft(), -105);
  NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", nullptr, {{"progress", Value(int64_t{1})}});
  RunLoop::main().runPending();
  EXPECT_DOUBLE_EQ(innerLeft(), 0);

  // The next job, on a transport without progress, starts with the bar hidden and empty.
  view->setStartedWithType(7, 0);
  view->setPage(1, 4);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(innerLeft(), -140);
}

}  // namespace
}  // namespace quorlane
