#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Logger.h"

namespace quorlane::test {

// Collects log lines while installed as the only sink of the logger.
class CapturingLogSink : public LogSink {
 public:
  static std::shared_ptr<CapturingLogSink> install() {
    auto sink = std::make_shared<CapturingLogSink>();
    Logger::shared().removeAllSinks();
    Logger::shared().addSink(sink);
    return sink;
  }
  void logMessage(const LogMessage& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }
  // The lines so far, after the logger's queue has drained.
  std::vector<LogMessage> messages() {
    Logger::shared().flush();
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // The lines the sink has received so far, without waiting for the queue.
  std::vector<std::string> textsWrittenSoFar() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& m : messages_) out.push_back(m.text);
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto& m : messages()) out.push_back(m.text);
    return out;
  }
  bool contains(const std::string& fragment) {
    for (auto& t : texts()) {
      if (t.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<LogMessage> messages_;
};

}  // namespace quorlane::test
