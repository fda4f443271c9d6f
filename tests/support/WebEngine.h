#pragma once
// Helpers of the tests that run the web engine or the office converter: skip
// when the program is not installed, spin the run loop while a page loads, and
// end the engine when the test program ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/foundation/RunLoop.h"
#include "platform/web/Browser.h"
#include "platform/web/OfficeConverter.h"

namespace quorlane::test {

inline bool isExecutable(const std::filesystem::path& path) { return ::access(path.c_str(), X_OK) == 0; }

#define QUORLANE_REQUIRE_WEB_ENGINE()                                                   \
  if (!::quorlane::test::isExecutable(::quorlane::web::Browser::executablePath()))      \
  GTEST_SKIP() << ::quorlane::web::Browser::executablePath() << " is not installed"
#define QUORLANE_REQUIRE_OFFICE()                                                       \
  if (!::quorlane::test::isExecutable(::quorlane::web::OfficeConverter::executablePath())) \
  GTEST_SKIP() << ::quorlane::web::OfficeConverter::executablePath() << " is not installed"

// Runs the main loop until `done` or `seconds` of real time have passed.
inline bool spinUntil(const std::function<bool()>& done, double seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    RunLoop::main().runUntil(done, std::chrono::milliseconds(20));
  }
  return true;
}

// Ends the one engine of the test program after its last test.
class WebEngineEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { web::Browser::shutdown(); }
};

}  // namespace quorlane::test
