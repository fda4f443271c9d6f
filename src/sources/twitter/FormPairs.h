#pragma once
// Reading "name=value&name=value" text the way Twitter's token replies and
// callback addresses are read: a part that does not split into exactly two
// pieces at "=" is skipped, a later name replaces an earlier one, and values
// stay percent-encoded as received.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// Every piece of `text` between the separators, empty ones included.
std::vector<std::string> splitText(std::string_view text, char separator);

std::map<std::string, std::string> formPairs(std::string_view text);

}  // namespace quorlane
