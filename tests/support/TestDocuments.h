#pragma once
// Documents the tests open as a user's files.

#include <filesystem>

namespace quorlane::test {

// An A4 PDF of `pages` pages, each with a black bar of its own width, so the
// pages differ. False when the file cannot be written.
bool writeBarsPdf(const std::filesystem::path& path, int pages);

}  // namespace quorlane::test
