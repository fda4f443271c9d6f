#pragma once
// Where this checkout's sources and build folder lie. Only the support
// library is compiled knowing them, so that the test files of a clone in
// another folder compile to the same objects and hit the compiler cache.

#include <string>

namespace quorlane::test {

const std::string& sourceDir();
const std::string& binaryDir();

}  // namespace quorlane::test
