#pragma once
// The levelled logger with pluggable sinks. The level is fixed at info: error,
// warning and info lines are written, debug lines are not. Error lines are
// written synchronously (after whatever was queued before them), the others on
// one writer thread, so logging never blocks a caller on a slow sink.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace spdlog::sinks {
class sink;
}

namespace quorlane {

enum class LogLevel { Error, Warning, Info, Debug };

struct LogMessage {
  LogLevel level = LogLevel::Info;
  std::string text;
  std::string file;
  std::string function;
  int line = 0;
  std::chrono::system_clock::time_point time;
};

// Turns a message into the line a sink writes; none drops the line.
using LogFormatter = std::function<std::optional<std::string>(const LogMessage&)>;

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void logMessage(const LogMessage& message) = 0;
  void setFormatter(LogFormatter formatter) { formatter_ = std::move(formatter); }
  const LogFormatter& formatter() const { return formatter_; }

 private:
  LogFormatter formatter_;
};

struct LogColor {
  double red, green, blue, alpha;
};

// Writes to standard error, coloured per level when colours are on.
class ConsoleLogSink : public LogSink {
 public:
  ConsoleLogSink();
  void setColorsEnabled(bool enabled);
  bool colorsEnabled() const { return colorsEnabled_; }
  // Foreground colour of one level; none restores the default. Backgrounds
  // are left alone.
  void setForegroundColor(std::optional<LogColor> color, LogLevel level);
  void logMessage(const LogMessage& message) override;

 private:
  std::shared_ptr<spdlog::sinks::sink> sink_;
  bool colorsEnabled_ = false;
};

class Logger {
 public:
  static Logger& shared();

  void addSink(std::shared_ptr<LogSink> sink);
  void removeAllSinks();
  static bool isEnabled(LogLevel level) { return level != LogLevel::Debug; }

  void log(LogMessage message);
  // Waits until every queued line has reached the sinks.
  void flush();

 private:
  Logger();
  void writerLoop();
  void deliver(const LogMessage& message);

  std::mutex sinksMutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::condition_variable drained_;
  std::deque<LogMessage> queue_;
  bool writing_ = false;
  std::thread writer_;
  std::thread::id writerId_;
};

}  // namespace quorlane
