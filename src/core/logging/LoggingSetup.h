#pragma once

namespace quorlane {

// The first step of every launch: the coloured console sink and the
// crash-report sink. Calling it again replaces the sinks rather than adding
// a second set.
void setupLogging();

}  // namespace quorlane
