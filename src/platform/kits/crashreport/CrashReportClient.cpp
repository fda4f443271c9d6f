/*
 * Keeps one process-wide logger that writes nothing until start opens its JSON-lines file; each
 * later log call appends the time and the line.
 */
#include "platform/kits/crashreport/CrashReportClient.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Paths.h"
#include "platform/foundation/Value.h"

namespace quorlane::kits {

CrashReportClient& CrashReportClient::shared() {
  static auto* client = new CrashReportClient();
  return *client;
}

void CrashReportClient::start() {
  std::lock_guard lock(mutex_);
  file_ = std::make_shared<JsonLinesFile>(Paths::documents() / "crash-report.log");
}

bool CrashReportClient::started() const {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

void CrashReportClient::log(const std::string& line) {
  std::shared_ptr<JsonLinesFile> file;
  {
    std::lock_guard lock(mutex_);
    // Copies the pointer and appends outside the lock, so a slow append never blocks start or
    // started.
    file = file_;
  }
  if (file) file->append({{"time", Date::now().unixTime()}, {"log", line}});
}

}  // namespace quorlane::kits
