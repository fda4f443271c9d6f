#pragma once
// The text of a failed system call: "rename: No space left on device".

#include <cerrno>
#include <cstring>
#include <string>

namespace quorlane {

// `what` and the reason errno holds now; call it before anything else can
// change errno.
inline std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace quorlane
