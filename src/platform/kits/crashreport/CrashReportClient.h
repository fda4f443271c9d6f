#pragma once
// Stand-in for the crash-report service client. It never talks to the network:
// once started, each log line is appended as a JSON line to
// Documents/crash-report.log.

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/JsonLinesFile.h"

namespace quorlane::kits {

class CrashReportClient {
 public:
  static CrashReportClient& shared();

  // Starts the client with its file under the current Documents folder.
  // Lines logged before start are dropped, as the real client drops them.
  void start();
  bool started() const;
  void log(const std::string& line);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<JsonLinesFile> file_;
};

}  // namespace quorlane::kits
