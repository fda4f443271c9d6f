// Helper programs end with everything they started, and report what they
// could not do.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/web/HelperProcess.h"
#include "platform/web/OfficeConverter.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane::web {
namespace {

TEST(HelperProcessTest, KillEndsTheWholeGroupAndDescriptorsArriveWhereAsked) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  HelperProcess::Options options;
  // The shell leaves a grandchild behind and tells us its process id on fd 4.
  options.argv = {"/bin/sh", "-c", "sleep 60 & echo $! >&4; wait"};
  options.descriptors = {{4, pipeFds[1]}};
  std::string error;
  auto helper = HelperProcess::start(options, &error);
  ASSERT_TRUE(helper) << error;
  ::close(pipeFds[1]);
  char buffer[32] = {};
  ASSERT_GT(::read(pipeFds[0], buffer, sizeof buffer - 1), 0);
  ::close(pipeFds[0]);
  const pid_t grandchild = std::stoi(buffer);
  // The grandchild's process group equals the helper's pid, so the helper leads a group its
  // children inherit; kill relies on that group.
  EXPECT_EQ(::getpgid(grandchild), helper->pid());
  helper->kill();
  EXPECT_FALSE(helper->running());
  // The grandchild is not ours to reap: gone, or dead and waiting for init.
  auto alive = [grandchild] {
    const std::string stat = test::readFile("/proc/" + std::to_string(grandchild) + "/stat");
    const auto state = stat.rfind(") ");
    return state != std::string::npos && stat[state + 2] != 'Z' && stat[state + 2] != 'X';
  };
  // The check repeats up to 100 times, 10 ms apart, so the grandchild has about a second to die.
  for (int i = 0; i < 100 && alive(); ++i) ::usleep(10000);
  EXPECT_FALSE(alive()) << "the grandchild outlived its group";
}

TEST(HelperProcessTest, ExitStatusAndStartFailures) {
  auto done = HelperProcess::start({{"/bin/sh", "-c", "exit 3"}, {}, {}, {}});
  ASSERT_TRUE(done);
  // wait returns the exit code, 3 here.
  EXPECT_EQ(done->wait(std::chrono::seconds(5)), 3);
  std::string error;
  // A program that cannot be started gives no helper and an error that names the path.
  EXPECT_FALSE(HelperProcess::start({{"/nonexistent/program"}, {}, {}, {}}, &error));
  EXPECT_NE(error.find("/nonexistent/program"), std::string::npos) << error;
}

TEST(OfficeConverterTest, CancelledConversionLeavesNoOfficeProcess) {
  QUORLANE_REQUIRE_OFFICE();
  test::TempDir folder("quorlane-office");
  test::writeFile(folder / "letter.docx", "not a document");
  bool called = false;
  auto converter = OfficeConverter::convert(folder / "letter.docx", "docx", folder.path(),
                                            [&](const OfficeConverter::Result&) { called = true; });
  ASSERT_TRUE(converter);
  const pid_t pid = converter->pid();
  ASSERT_GT(pid, 0);
  // cancel must end the office process before it returns: kill with signal 0 fails right
  // afterwards.
  converter->cancel();
  EXPECT_NE(::kill(pid, 0), 0);
  converter.reset();
  // The loop runs the full 0.2 s so a late callback would have the chance to arrive; none may.
  test::spinUntil([] { return false; }, 0.2);
  EXPECT_FALSE(called);
}

TEST(OfficeConverterTest, RefusesWhatItCannotRead) {
  test::TempDir folder("quorlane-office");
  test::writeFile(folder / "notes.txt", "text");
  std::vector<std::string> errors;
  auto collect = [&](const OfficeConverter::Result& r) { errors.push_back(r.error.value_or("")); };
  auto wrongType = OfficeConverter::convert(folder / "notes.txt", "txt", folder.path(), collect);
  auto missing = OfficeConverter::convert(folder / "gone.xlsx", "xlsx", folder.path(), collect);
  // Both refusals come through the callback, not from convert itself, so the test waits for them.
  // The wrong type is reported first.
  ASSERT_TRUE(test::spinUntil([&] { return errors.size() == 2; }));
  EXPECT_EQ(errors[0], "\"notes.txt\" is no office document");
  EXPECT_EQ(errors[1], "\"gone.xlsx\" is missing");
}

}  // namespace
}  // namespace quorlane::web
