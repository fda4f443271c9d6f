/*
 * Checks the QLOG macros, which hand messages to the Logger's sinks with file, function and line
 * attached. Debug messages never reach a sink. Info lines are queued, while an error line is
 * written, along with everything before it, before the call returns. setupLogging adds a sink that
 * writes JSON lines with a "log" field to crash-report.log, and CrashlyticsLogger's formatter can
 * reword or drop each line. TearDown clears the formatter and the sinks so that no test's setup
 * leaks into the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/logging/CrashlyticsLogger.h"
#include "core/logging/LoggingSetup.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/crashreport/CrashReportClient.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// Flushes first because info lines are queued. at("log") throws if a line lacks that field.
std::vector<std::string> crashLogLines() {
  Logger::shared().flush();
  std::vector<std::string> lines;
  std::istringstream in(test::readFile(Paths::documents() / "crash-report.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line).at("log"));
  return lines;
}

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(Paths::documents() / "crash-report.log");
    kits::CrashReportClient::shared().start();
  }
  void TearDown() override {
    CrashlyticsLogger::sharedInstance()->setFormatter(nullptr);
    Logger::shared().removeAllSinks();
  }
};

// Four calls give three messages: the debug one is gone. Inside a gtest test the function name is
// the generated TestBody.
TEST_F(LoggingTest, LinesCarryTheirSourceAndDebugIsNeverWritten) {
  auto sink = test::CapturingLogSink::install();
  QLOG_INFO("info {}", 1);
  QLOG_WARN("warning");
  QLOG_DEBUG("debug");
  QLOG_ERROR("error {}", "text");
  auto messages = sink->messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].text, "info 1");
  EXPECT_EQ(messages[2].level, LogLevel::Error);
  EXPECT_EQ(messages[2].text, "error text");
  EXPECT_NE(messages[0].file.find("LoggingTest.cpp"), std::string::npos);
  EXPECT_EQ(messages[0].function, "TestBody");
  EXPECT_GT(messages[0].line, 0);
}

// The info line is still queued when the error is logged, yet both are out, in order, with no
// flush.
TEST_F(LoggingTest, ErrorLinesAreWrittenBeforeTheCallReturns) {
  auto sink = std::make_shared<test::CapturingLogSink>();
  Logger::shared().removeAllSinks();
  Logger::shared().addSink(sink);
  QLOG_INFO("queued first");
  QLOG_ERROR("synchronous");
  // No flush: an error line, and everything queued before it, is already out.
  EXPECT_EQ(sink->textsWrittenSoFar(), (std::vector<std::string>{"queued first", "synchronous"}));
}

TEST_F(LoggingTest, SetupSendsLinesToTheCrashReportLog) {
  // Cleared first so that the check below sees the value setupLogging sets.
  unsetenv("XcodeColors");
  setupLogging();
  setupLogging();  // a second set-up replaces the sinks instead of doubling them
  EXPECT_STREQ(std::getenv("XcodeColors"), "YES");
  QLOG_INFO("hello crash log");
  QLOG_DEBUG("not this one");
  // Calling setup twice still gives one copy of the line, not two.
  EXPECT_EQ(crashLogLines(), std::vector<std::string>{"hello crash log"});
}

// Returning nullopt from the formatter drops the line; other text is written in place of the
// message.
TEST_F(LoggingTest, CrashSinkUsesItsFormatterAndDropsLinesItReturnsNothingFor) {
  Logger::shared().removeAllSinks();
  Logger::shared().addSink(CrashlyticsLogger::sharedInstance());
  CrashlyticsLogger::sharedInstance()->setFormatter([](const LogMessage& m) -> std::optional<std::string> {
    if (m.text == "drop") return std::nullopt;
    return "[" + m.text + "]";
  });
  QLOG_INFO("keep");
  QLOG_WARN("drop");
  EXPECT_EQ(crashLogLines(), std::vector<std::string>{"[keep]"});
}

// 4 threads × 200 = 800 messages. Each thread logs errors at i = 0, 50, 100 and 150, so 16
// written-at-once errors are mixed among 784 queued lines, and none may be lost.
TEST_F(LoggingTest, ManyThreadsLogSafely) {
  auto sink = test::CapturingLogSink::install();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0) {
          QLOG_ERROR("e{}", t);
        } else {
          QLOG_INFO("i{}", t);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(sink->messages().size(), 800u);
}

}  // namespace
}  // namespace quorlane
