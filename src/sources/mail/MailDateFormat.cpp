#include "sources/mail/MailDateFormat.h"

#include <fmt/format.h>

#include <array>
#include <ctime>

namespace quorlane {

namespace {

std::tm localParts(const Date& date) {
  auto seconds = static_cast<std::time_t>(date.unixTime());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
}

std::string clock(const std::tm& parts, bool withSeconds) {
  int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
  const char* half = parts.tm_hour < 12 ? "AM" : "PM";
  return withSeconds ? fmt::format("{}:{:02}:{:02} {}", hour, parts.tm_min, parts.tm_sec, half)
                     : fmt::format("{}:{:02} {}", hour, parts.tm_min, half);
}

}  // namespace

std::string MailDateFormat::shortTime(const Date& date) { return clock(localParts(date), false); }

std::string MailDateFormat::shortDate(const Date& date) {
  auto parts = localParts(date);
  return fmt::format("{}/{}/{:02}", parts.tm_mon + 1, parts.tm_mday, parts.tm_year % 100);
}

std::string MailDateFormat::medium(const Date& date) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto parts = localParts(date);
  return fmt::format("{} {}, {}, {}", kMonths[static_cast<size_t>(parts.tm_mon)], parts.tm_mday,
                     parts.tm_year + 1900, clock(parts, true));
}

std::string MailDateFormat::forList(const Date& date, const Date& now) {
  auto day = localParts(date);
  auto today = localParts(now);
  bool sameDay = day.tm_year == today.tm_year && day.tm_mon == today.tm_mon && day.tm_mday == today.tm_mday;
  return sameDay ? shortTime(date) : shortDate(date);
}

}  // namespace quorlane
