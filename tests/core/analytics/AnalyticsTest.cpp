/*
 * Checks that the analytics facade passes each event to both of its registered services. The tests
 * see each event in two places: as a text line in the capturing log sink, and as a JSON line in
 * analytics.log in the documents folder. SetUp deletes that file, starts the analytics client and
 * installs the sink, so each test sees only its own events. The first test relies on running
 * before anything has called start.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "core/analytics/VNTAnalytics.h"
#include "core/analytics/VNTFirebaseAnalyticsService.h"
#include "core/analytics/VNTLoggingAnalyticsService.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/analytics/AnalyticsClient.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// Parses each line as one JSON object; a line that is not JSON throws and fails the test.
std::vector<nlohmann::json> analyticsLines() {
  std::vector<nlohmann::json> lines;
  std::istringstream in(test::readFile(Paths::documents() / "analytics.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(Paths::documents() / "analytics.log");
    kits::AnalyticsClient::shared().start();
    sink_ = test::CapturingLogSink::install();
  }
  void TearDown() override { Logger::shared().removeAllSinks(); }
  std::shared_ptr<test::CapturingLogSink> sink_;
};

// Runs first in this program: nothing has called startAnalytics yet.
TEST_F(AnalyticsTest, EventsBeforeStartStillReachBothServices) {
  auto analytics = VNTAnalytics::sharedInstance();
  // Logging first, then Firebase.
  ASSERT_EQ(analytics->analyticsServices().size(), 2u);
  EXPECT_EQ(analytics->analyticsServices()[0], VNTLoggingAnalyticsService::sharedInstance());
  EXPECT_EQ(analytics->analyticsServices()[1], VNTFirebaseAnalyticsService::sharedInstance());
  EXPECT_FALSE(VNTLoggingAnalyticsService::sharedInstance()->started());

  VNTAnalytics::log("launch", AnalyticsParameters{{"transport", "Wi-Fi"}, {"type", "1"}});
  EXPECT_TRUE(sink_->contains("Analytics event: launch params: {transport = Wi-Fi, type = 1}"));
  auto lines = analyticsLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "launch");
  EXPECT_EQ(lines[0]["parameters"]["transport"], "Wi-Fi");

  // After start, both services report started.
  VNTAnalytics::start();
  EXPECT_TRUE(VNTLoggingAnalyticsService::sharedInstance()->started());
  EXPECT_TRUE(VNTFirebaseAnalyticsService::sharedInstance()->started());
}

// With no parameters the text has no "params:" part, and the JSON line has no "parameters" key.
TEST_F(AnalyticsTest, EventWithoutParametersHasNoParamsPart) {
  VNTAnalytics::log("share_twitter");
  auto texts = sink_->texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Analytics event: share_twitter");
  auto lines = analyticsLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].contains("parameters"));
}

// A fresh facade ignores a null service. The base service has no shared instance.
TEST_F(AnalyticsTest, NilServiceIsIgnoredAndBaseServiceWarns) {
  VNTAnalytics facade;
  facade.addAnalyticsService(nullptr);
  EXPECT_TRUE(facade.analyticsServices().empty());
  EXPECT_EQ(VNTAnalyticsService::sharedInstance(), nullptr);

  auto base = std::make_shared<VNTAnalyticsService>();
  facade.addAnalyticsService(base);
  facade.logEvent("rate_us");
  // Before startAnalytics the base service is not started for the event; after it, it is.
  EXPECT_FALSE(base->assertStartedWithEvent("rate_us"));
  facade.startAnalytics();
  EXPECT_TRUE(base->assertStartedWithEvent("rate_us"));
  // Logging through the base class gives two lines: one for the method subclasses must supply, and
  // one for using the service before start.
  EXPECT_EQ(sink_->texts(),
            (std::vector<std::string>{
                "You have to implement this method in subclasses: -[VNTAnalyticsService logEvent:parameters:]",
                "Attempting to use a VNTAnalyticsService instance before its initialization (call "
                "'startAnalytics'). Event name: rate_us"}));
}

}  // namespace
}  // namespace quorlane
