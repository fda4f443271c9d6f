// A Gmail page of 20 messages from a fake service that answers each message
// get after 100 ms: the gets of a page run together, so the page arrives in
// about one delay, not twenty. The same page without delay shows what the
// twenty TLS connections cost by themselves. Counter: the page's time in
// delays of 100 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "sources/gmail/GmailHelper.h"
#include "support/FakeGoogle.h"
#include "support/TestCertificates.h"

namespace quorlane {
namespace {

constexpr double kDelaySeconds = 0.1;

void BM_GmailPageOfTwenty(benchmark::State& state) {
  test::TestCertificates certificates;
  if (!certificates.valid()) {
    state.SkipWithError(certificates.error().c_str());
    return;
  }
  test::FakeGoogle google(certificates);
  google.setMessageDelay(std::chrono::milliseconds(state.range(0)));
  ::setenv("QUORLANE_CLOUD_CA", certificates.caFile().c_str(), 1);
  ::setenv("QUORLANE_GOOGLE_API_URL", google.url().c_str(), 1);
  auto& helper = *GmailHelper::shared();
  GmailHelper::gmailService().setAuthorizer(std::string(test::FakeGoogle::kAccessToken));
  int pages = 0;
  auto observer = NotificationCenter::defaultCenter().addObserver(GmailHelper::kMessagesLoadFinished, nullptr,
                                                                  [&](const Notification&) { ++pages; });
  double total = 0;
  for (auto _ : state) {
    int before = pages;
    auto start = std::chrono::steady_clock::now();
    helper.setNextPageToken(std::nullopt);
    helper.loadMessagesListWithLabel(test::FakeGoogle::kInbox);
    if (!RunLoop::main().runUntil([&] { return pages > before; }, std::chrono::seconds(30))) {
      state.SkipWithError("the page did not arrive");
      break;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["delays_per_page"] =
      benchmark::Counter(total / kDelaySeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GmailPageOfTwenty)->Arg(0)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quorlane
