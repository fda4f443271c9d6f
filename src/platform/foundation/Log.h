#pragma once
// Logging calls: QLOG_ERROR("Alert error: {}", text). Every line carries the
// source file, function and line of the call.

#include <fmt/format.h>

#include "platform/foundation/Logger.h"

namespace quorlane::log {

template <class... Args>
void write(LogLevel level, const char* file, const char* function, int line, fmt::format_string<Args...> format,
           Args&&... args) {
  if (!Logger::isEnabled(level)) return;
  LogMessage message{level, fmt::format(format, std::forward<Args>(args)...), file, function, line,
                     std::chrono::system_clock::now()};
  Logger::shared().log(std::move(message));
}

}  // namespace quorlane::log

#define QLOG_AT(level, ...) ::quorlane::log::write(level, __FILE__, __func__, __LINE__, __VA_ARGS__)
#define QLOG_ERROR(...) QLOG_AT(::quorlane::LogLevel::Error, __VA_ARGS__)
#define QLOG_WARN(...) QLOG_AT(::quorlane::LogLevel::Warning, __VA_ARGS__)
#define QLOG_INFO(...) QLOG_AT(::quorlane::LogLevel::Info, __VA_ARGS__)
#define QLOG_DEBUG(...) QLOG_AT(::quorlane::LogLevel::Debug, __VA_ARGS__)
