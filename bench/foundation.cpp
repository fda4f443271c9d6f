// Run loop and notification throughput.

#include <benchmark/benchmark.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

using namespace quorlane;

void BM_PostTasksThroughRunLoop(benchmark::State& state) {
  auto& loop = RunLoop::main();
  const int64_t tasks = state.range(0);
  for (auto _ : state) {
    int64_t done = 0;
    for (int64_t i = 0; i < tasks; ++i) loop.post([&done] { ++done; });
    loop.runUntil([&] { return done == tasks; });
  }
  state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(BM_PostTasksThroughRunLoop)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_PostNotificationToTenObservers(benchmark::State& state) {
  NotificationCenter center;
  std::vector<NotificationCenter::Observer> observers;
  int64_t calls = 0;
  for (int i = 0; i < 10; ++i) {
    observers.push_back(center.addObserver("SETPRINTPROGRESS", nullptr, [&](const Notification&) { ++calls; }));
  }
  for (auto _ : state) center.post("SETPRINTPROGRESS", nullptr, {{"progress", 0.5}});
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostNotificationToTenObservers);

}  // namespace
