#pragma once

#include <optional>
#include <string>

namespace quorlane {

// Checks what every program needs before it starts: the resource folder, a
// readable string table and a writable Documents folder. Answers the problem
// as a sentence for the user, or none.
std::optional<std::string> checkStartup();

}  // namespace quorlane
