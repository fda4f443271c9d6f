/*
 * Sends each log message to the crash-report client's log, rendered by the sink's formatter when
 * one is set and as raw text otherwise; a message left with no text is not sent.
 */
#include "core/logging/CrashlyticsLogger.h"

#include "platform/kits/crashreport/CrashReportClient.h"

namespace quorlane {

std::shared_ptr<CrashlyticsLogger> CrashlyticsLogger::sharedInstance() {
  static auto instance = std::make_shared<CrashlyticsLogger>();
  return instance;
}

void CrashlyticsLogger::logMessage(const LogMessage& message) {
  std::optional<std::string> text = message.text;
  if (formatter()) text = formatter()(message);
  if (text) kits::CrashReportClient::shared().log(*text);
}

}  // namespace quorlane
