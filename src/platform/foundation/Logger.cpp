/*
 * Routes log messages to a list of sinks. Errors are delivered at once on the caller's thread,
 * after the queue drains; other levels queue for one detached writer thread. queueMutex_ guards
 * the queue and the writing_ flag that flush() waits on, while sinksMutex_ guards only the sink
 * list. ConsoleLogSink formats through spdlog's coloured stderr sink unless a formatter is set.
 */
#include "platform/foundation/Logger.h"

#include <fmt/format.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>

#include <algorithm>
#include <cmath>

namespace quorlane {

namespace {

spdlog::level::level_enum toSpdlog(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Debug: return spdlog::level::debug;
  }
  // Reached only for a value outside the enumerators.
  return spdlog::level::info;
}

std::string ansiForeground(const LogColor& c) {
  // Components run from 0 to 1, so 0.5 becomes lround(127.5) = 128; alpha is ignored.
  auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return fmt::format("\033[38;2;{};{};{}m", channel(c.red), channel(c.green), channel(c.blue));
}

using ColorSink = spdlog::sinks::ansicolor_stderr_sink_mt;

}  // namespace

ConsoleLogSink::ConsoleLogSink() {
  auto sink = std::make_shared<ColorSink>(spdlog::color_mode::never);
  sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ [%s:%# %!] %v");
  sink_ = sink;
}

void ConsoleLogSink::setColorsEnabled(bool enabled) {
  colorsEnabled_ = enabled;
  // Colours only where a terminal shows them; redirected output stays plain.
  std::static_pointer_cast<ColorSink>(sink_)->set_color_mode(enabled ? spdlog::color_mode::automatic
                                                                     : spdlog::color_mode::never);
}

void ConsoleLogSink::setForegroundColor(std::optional<LogColor> color, LogLevel level) {
  auto sink = std::static_pointer_cast<ColorSink>(sink_);
  // Without a colour the level gets the sink's reset sequence, so it prints in the terminal's
  // default.
  sink->set_color(toSpdlog(level), color ? ansiForeground(*color) : std::string(sink->reset.data(), sink->reset.size()));
}

void ConsoleLogSink::logMessage(const LogMessage& message) {
  // A formatter bypasses spdlog: its line goes straight to stderr, uncoloured, and a none result
  // drops the message.
  if (formatter()) {
    auto line = formatter()(message);
    if (!line) return;
    std::fputs((*line + "\n").c_str(), stderr);
    return;
  }
  spdlog::source_loc where{message.file.c_str(), message.line, message.function.c_str()};
  spdlog::details::log_msg msg(message.time, where, "", toSpdlog(message.level), message.text);
  sink_->log(msg);
}

Logger& Logger::shared() {
  // Never destroyed: lines may still be logged while static objects go away.
  static auto* logger = new Logger();
  return *logger;
}

Logger::Logger() {
  // The thread is detached and the logger is never destroyed, so the loop runs for the life of the
  // process.
  writer_ = std::thread([this] { writerLoop(); });
  writerId_ = writer_.get_id();
  writer_.detach();
}

void Logger::addSink(std::shared_ptr<LogSink> sink) {
  if (!sink) return;
  std::lock_guard lock(sinksMutex_);
  sinks_.push_back(std::move(sink));
}

void Logger::removeAllSinks() {
  flush();
  std::lock_guard lock(sinksMutex_);
  sinks_.clear();
}

void Logger::deliver(const LogMessage& message) {
  std::vector<std::shared_ptr<LogSink>> sinks;
  {
    std::lock_guard lock(sinksMutex_);
    // Copying the list lets sinks run without sinksMutex_ held, so a sink may add sinks or log
    // errors without deadlocking.
    sinks = sinks_;
  }
  for (auto& sink : sinks) sink->logMessage(message);
}

void Logger::log(LogMessage message) {
  if (!isEnabled(message.level)) return;
  if (message.level == LogLevel::Error) {
    // A sink that logs an error from the writer thread must not wait for itself.
    if (std::this_thread::get_id() != writerId_) flush();
    deliver(message);
    return;
  }
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(message));
  }
  queued_.notify_one();
}

void Logger::flush() {
  std::unique_lock lock(queueMutex_);
  // writing_ covers a message the writer has taken off the queue but not yet delivered; waiting on
  // an empty queue alone would let flush return too early.
  drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void Logger::writerLoop() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queued_.wait(lock, [this] { return !queue_.empty(); });
    auto message = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    // Delivery runs unlocked, so callers can queue more lines meanwhile.
    deliver(message);
    lock.lock();
    writing_ = false;
    if (queue_.empty()) drained_.notify_all();
  }
}

}  // namespace quorlane
