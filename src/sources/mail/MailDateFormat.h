#pragma once
// Message dates as the mail screens show and print them, in the local time
// zone and English forms: short time "9:05 AM", short date "12/1/26",
// medium "Dec 1, 2026, 9:05:00 AM".

#include <string>

#include "platform/foundation/Value.h"

namespace quorlane {

class MailDateFormat {
 public:
  static std::string shortTime(const Date& date);
  static std::string shortDate(const Date& date);
  static std::string medium(const Date& date);
  // Short time for today's dates, short date for older ones.
  static std::string forList(const Date& date, const Date& now);
};

}  // namespace quorlane
