#pragma once

#include <optional>
#include <string>

namespace quorlane {

// Checks what every program needs before it starts: the resource folder, a
// readable string table and a writable Documents folder, and makes the
// program's own folders owner-only. Answers the problem as a sentence for the
// user, or none.
std::optional<std::string> checkStartup();

// Answers --version: prints "PROGRAM VERSION" on standard output and
// answers 0, or says on standard error why the version cannot be read and
// answers 1.
int printVersion(const char* program);

}  // namespace quorlane
