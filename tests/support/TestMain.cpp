// Common entry point of every test program: the main run loop belongs to this
// thread, and every location the program writes points into a private
// temporary folder, so no test touches a home folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/RunLoop.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

int main(int argc, char** argv) {
  quorlane::RunLoop::main();
  quorlane::test::TempDir home("quorlane-test");
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  setenv("QUORLANE_DOCUMENTS", (home.path() / "Documents").c_str(), 1);
  setenv("QUORLANE_GROUP", (home.path() / "group").c_str(), 1);
  setenv("QUORLANE_PICTURES", (home.path() / "Pictures").c_str(), 1);
  setenv("QUORLANE_RESOURCES", (quorlane::test::sourceDir() + "/resources").c_str(), 0);
  unsetenv("DISPLAY");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
