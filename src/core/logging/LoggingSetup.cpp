/*
 * Configures the shared logger at launch: it clears the sinks, then adds a coloured console sink
 * with its own debug-level colour, then the shared crash-report sink.
 */
#include "core/logging/LoggingSetup.h"

#include <cstdlib>

#include "core/logging/CrashlyticsLogger.h"
#include "platform/foundation/Logger.h"

namespace quorlane {

void setupLogging() {
  setenv("XcodeColors", "YES", 1);
  auto console = std::make_shared<ConsoleLogSink>();
  console->setColorsEnabled(true);
  console->setForegroundColor(LogColor{1, 1, 0, 1}, LogLevel::Debug);
  auto& logger = Logger::shared();
  logger.removeAllSinks();
  logger.addSink(console);
  logger.addSink(CrashlyticsLogger::sharedInstance());
}

}  // namespace quorlane
