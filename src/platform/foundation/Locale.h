#pragma once
// The user's locale as "language_REGION" (for example "en_US"), read from the
// environment the way the C library reads it: LC_ALL, then the category's own
// variable, then LANG, without character set and modifier. "C" and "POSIX"
// name no region and answer empty, as does an environment without a locale.

#include <string>

namespace quorlane {

enum class LocaleCategory {
  Messages,  // language of texts: LC_MESSAGES
  Paper,     // paper conventions, Letter or A4: LC_PAPER
};

std::string currentLocaleIdentifier(LocaleCategory category);

}  // namespace quorlane
