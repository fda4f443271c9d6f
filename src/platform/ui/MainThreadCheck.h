#pragma once
// Views and screens belong to the main thread. A stray caller is a data race
// that corrupts the tree long before anything shows it, so the check stays on
// in every build (it costs one thread-id comparison) and stops the program
// with a message naming what was touched.

namespace quorlane::ui {

void requireMainThread(const char* what);

}  // namespace quorlane::ui
