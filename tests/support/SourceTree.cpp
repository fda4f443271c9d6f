/*
 * Hands out the source and build folders fixed when the support library was compiled.
 */
#include "support/SourceTree.h"

namespace quorlane::test {

const std::string& sourceDir() {
  static const std::string dir = QUORLANE_SOURCE_DIR;
  return dir;
}

const std::string& binaryDir() {
  static const std::string dir = QUORLANE_BINARY_DIR;
  return dir;
}

}  // namespace quorlane::test
