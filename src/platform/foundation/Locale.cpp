#include "platform/foundation/Locale.h"

#include <cstdlib>
#include <string_view>

namespace quorlane {

std::string currentLocaleIdentifier(LocaleCategory category) {
  const char* own = category == LocaleCategory::Paper ? "LC_PAPER" : "LC_MESSAGES";
  for (const char* name : {"LC_ALL", own, "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view text(value);
    // "en_US.UTF-8@euro" -> "en_US"
    std::string locale(text.substr(0, text.find_first_of(".@")));
    return locale == "C" || locale == "POSIX" ? std::string() : locale;
  }
  return {};
}

}  // namespace quorlane
