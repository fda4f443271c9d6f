/*
 * Takes the first of LC_ALL, the category's variable and LANG that is set, and strips its
 * character set and modifier.
 */
#include "platform/foundation/Locale.h"

#include "platform/foundation/Environment.h"

#include <cstdlib>
#include <string_view>

namespace quorlane {

std::string currentLocaleIdentifier(LocaleCategory category) {
  const char* own = category == LocaleCategory::Paper ? "LC_PAPER" : "LC_MESSAGES";
  for (const char* name : {"LC_ALL", own, "LANG"}) {
    auto value = env::text(name);
    if (!value) continue;
    std::string_view text(*value);
    // "en_US.UTF-8@euro" -> "en_US"
    std::string locale(text.substr(0, text.find_first_of(".@")));
    // The first variable found decides: LC_ALL=C answers empty without falling back to LANG.
    return locale == "C" || locale == "POSIX" ? std::string() : locale;
  }
  return {};
}

}  // namespace quorlane
