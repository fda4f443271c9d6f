// quorlane as a user starts it: a later start on the same Documents folder
// hands its document or link to the running one through the folder's
// socket, the Inbox copies it makes go once their run has ended, a headless
// run is an active application, and a start that cannot open its document,
// its window or draw its images says why.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/settings/Settings.h"
#include "core/util/XmlElement.h"
#include "integration/support/ChildProcess.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "printing/providers/TextPageProvider.h"
#include "support/FakeCloudPrintService.h"
#include "support/FakeOnlineService.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBinary = test::binaryDir() + "/bin/quorlane";

struct Ended {
  int status;
  std::string output;
};

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class SecondStart : public ::testing::Test {
 protected:
  // A start that is expected to end soon, as a desktop launcher would make it.
  Ended start(const std::vector<std::string>& arguments) {
    auto log = run.path() / ("start-" + std::to_string(++starts) + ".log");
    std::vector<std::string> command{kBinary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    test::ChildProcess program(command, log);
    EXPECT_TRUE(program.running());
    int status = program.wait(60s).value_or(-1);
    return {status, test::readFile(log)};
  }
  // The running program: headless, driven by `script`, up once it listens.
  std::unique_ptr<test::ChildProcess> startRunning(const std::string& script, std::vector<std::string> extra = {}) {
    test::writeFile(run.path() / "running.quorlane", script);
    std::vector<std::string> command{kBinary, "--headless", "--script", (run.path() / "running.quorlane").string()};
    command.insert(command.end(), extra.begin(), extra.end());
    auto program = std::make_unique<test::ChildProcess>(command, run.path() / "running.log");
    EXPECT_TRUE(waitUntil([&] { return fs::is_socket(socket()); }, 30s)) << test::readFile(run.path() / "running.log");
    return program;
  }
  fs::path socket() const { return documents / "quorlane.socket"; }

  test::TempDir run{"second-start"};
  fs::path documents = run.path() / "Documents";
  test::ScopedEnv documentsFolder{"QUORLANE_DOCUMENTS", documents.string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  int starts = 0;
};

// The running window opens what later starts hand it: a file URL as the
// desktop writes it opens the file in the preview; what the window cannot
// open (a sign-in redirect it did not ask for, say) is said by the later start.
TEST_F(SecondStart, HandsDocumentsAndLinksToTheRunningWindow) {
  test::TestCertificates certificates;
  ASSERT_TRUE(certificates.valid()) << certificates.error();
  test::FakeCloudPrintService google(certificates);
  test::ScopedEnv tokenUrl(kits::GoogleSignIn::kTokenUrlVariable, google.tokenUrl());
  test::ScopedEnv caFile(kits::GoogleSignIn::kCaFileVariable, certificates.caFile().string());
  auto document = run.path() / "two pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 2));
  auto typed = run.path() / "three pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(typed, 3));
  // The running window writes out its screen once the typed document shows.
  auto running = startRunning("await \"Selected: 3 / 3\" 90\ndump\nawait \"Selected: 2 / 2\" 90\n");
  // The socket file appears at bind and is narrowed to read and write a moment later.
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_TRUE(waitUntil([&] { return fs::status(socket()).permissions() == ownerOnly; }, 10s)) << socket();

  auto refused = start({"mailto:anna@example.test"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("cannot open mailto:anna@example.test"), std::string::npos) << refused.output;

  // A sign-in redirect that no sign-in of the window asked for is refused
  // there, and its code is never traded.
  const std::string redirect = kits::GoogleSignIn::sharedInstance().redirectURI() + "?code=" +
                               test::FakeCloudPrintService::kAuthorizationCode;
  auto signIn = start({redirect});
  EXPECT_EQ(signIn.status, 1) << signIn.output;
  EXPECT_NE(signIn.output.find("the running Quorlane cannot open"), std::string::npos) << signIn.output;

  // A path, as typed in a terminal, then a file URL, as the desktop hands it.
  auto typedStart = start({typed.string()});
  EXPECT_EQ(typedStart.status, 0) << typedStart.output;
  EXPECT_TRUE(waitUntil(
      [&] { return test::readFile(run.path() / "running.log").find("\"Selected: 3 / 3\"") != std::string::npos; },
      60s))
      << test::readFile(run.path() / "running.log");
  auto opened = start({"file://" + run.path().string() + "/two%20pages.pdf"});
  EXPECT_EQ(opened.status, 0) << opened.output;
  EXPECT_EQ(running->wait(120s), 0) << test::readFile(run.path() / "running.log");
  auto requests = google.requests();
  EXPECT_TRUE(std::none_of(requests.begin(), requests.end(),
                           [](const auto& request) { return request.path() == "/token"; }))
      << "the refused redirect's code was never traded";
  EXPECT_TRUE(fs::exists(document) && fs::exists(typed)) << "only the Inbox copy is the program's to delete";
  for (const auto& folder : {documents, documents / "Inbox"}) {
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  }
}

// A start while another holds the folder but nothing answers says so and
// leaves; once the holder is gone, a start takes over the socket it left.
TEST_F(SecondStart, SaysWhenNobodyAnswersAndTakesOverALeftSocket) {
  auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  fs::create_directories(documents);
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    ::close(fd);  // the file stays, with nobody behind it
  }
  {
    std::string error;
    auto holder = InstanceLock::acquire(documents / "quorlane.lock", &error);
    ASSERT_TRUE(holder) << error;
    auto silent = start({document.string()});
    EXPECT_EQ(silent.status, 1);
    EXPECT_NE(silent.output.find("does not answer"), std::string::npos) << silent.output;
    auto bare = start({});
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.output.find("already running"), std::string::npos) << bare.output;
  }

  // A relative name, as typed in a terminal, names the file of that folder.
  auto cwd = fs::current_path();
  fs::current_path(run.path());
  auto running = startRunning("await \"Selected: 1 / 1\" 90\n", {"one page.pdf"});
  fs::current_path(cwd);
  EXPECT_EQ(running->wait(120s), 0) << test::readFile(run.path() / "running.log");
  EXPECT_FALSE(fs::exists(socket())) << "the socket goes with the program";
}

// The running window hangs for longer than a later start waits: the start
// says its document was not opened, and the window, going on, keeps to that;
// the next document handed over opens.
TEST_F(SecondStart, ADocumentItsStartGaveUpOnIsNeverOpened) {
  auto given = run.path() / "two.pdf";
  ASSERT_TRUE(test::writeBarsPdf(given, 2));
  auto next = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(next, 1));
  auto running = startRunning("await \"Selected: 1 / 1\" 600\n");
  running->signal(SIGSTOP);
  auto gaveUp = start({given.string()});
  EXPECT_EQ(gaveUp.status, 1);
  EXPECT_NE(gaveUp.output.find("does not answer (no answer from " + socket().string() + " in time); " +
                               given.string() + " was not opened"),
            std::string::npos)
      << gaveUp.output;
  running->signal(SIGCONT);
  const std::string kept = given.string() + " was not opened: its start stopped waiting for an answer and said so";
  EXPECT_TRUE(waitUntil([&] { return test::readFile(run.path() / "running.log").find(kept) != std::string::npos; },
                        60s))
      << test::readFile(run.path() / "running.log");
  auto handed = start({next.string()});
  EXPECT_EQ(handed.status, 0) << handed.output;
  EXPECT_EQ(running->wait(120s), 0) << test::readFile(run.path() / "running.log");
  EXPECT_EQ(test::readFile(run.path() / "running.log").find("Selected: 2 / 2"), std::string::npos);
  EXPECT_FALSE(fs::exists(documents / "Inbox" / "two.pdf")) << "never copied to be opened";
}

// Connections that say nothing hold no place for long: a later start hands
// its document over all the same. A request over the bound is told so.
TEST_F(SecondStart, SilentConnectionsLeaveRoomAndAnOverlongRequestIsSaidSo) {
  auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  auto running = startRunning("await \"Selected: 1 / 1\" 90\n");
  std::vector<int> silent;
  for (int i = 0; i < 20; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket().c_str(), sizeof(address.sun_path) - 1);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));  // the last may find the queue full
    silent.push_back(fd);
  }
  auto tooLong = start({"https://example.test/" + std::string(64 * 1024, 'a')});
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_NE(tooLong.output.find("the request is too long"), std::string::npos) << tooLong.output.substr(0, 300);
  auto handed = start({document.string()});
  EXPECT_EQ(handed.status, 0) << handed.output;
  EXPECT_EQ(running->wait(120s), 0) << test::readFile(run.path() / "running.log");
  for (int fd : silent) ::close(fd);
}

// A document copies into the Inbox on a thread of its own: a later start
// that hands one over is answered at once, the window goes on serving while
// the copy runs (held here by a pipe that the test feeds), and the document
// opens once its copy is whole, unless a document opened meanwhile shows
// instead: then the whole copy goes.
TEST_F(SecondStart, IsAnsweredAtOnceWhileTheCopyRuns) {
  auto small = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(small, 1));
  auto whole = run.path() / "three pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(whole, 3));
  const std::string bytes = test::readFile(whole);
  auto slow = run.path() / "slow.pdf";
  ASSERT_EQ(::mkfifo(slow.c_str(), 0600), 0) << std::strerror(errno);
  // Held open for writing from the start, so the copy waits for bytes
  // instead of finding the end.
  int feed = ::open(slow.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0) << std::strerror(errno);
  const size_t firstPart = std::min<size_t>(bytes.size() / 2, 4096);
  ASSERT_EQ(::write(feed, bytes.data(), firstPart), ssize_t(firstPart));
  auto running = startRunning("await \"Selected: 1 / 1\" 90\ndump\nawait \"Selected: 3 / 3\" 90\n");

  auto handed = start({slow.string()});
  EXPECT_EQ(handed.status, 0) << handed.output;
  auto other = start({small.string()});
  EXPECT_EQ(other.status, 0) << other.output;
  EXPECT_TRUE(waitUntil(
      [&] { return test::readFile(run.path() / "running.log").find("\"Selected: 1 / 1\"") != std::string::npos; },
      60s))
      << "the window opens another document while the copy waits: " << test::readFile(run.path() / "running.log");
  EXPECT_FALSE(fs::exists(documents / "Inbox" / "slow.pdf")) << "the copy is named only once it is whole";

  const size_t rest = bytes.size() - firstPart;
  EXPECT_EQ(::write(feed, bytes.data() + firstPart, rest), ssize_t(rest));
  ::close(feed);
  EXPECT_TRUE(waitUntil(
      [&] { return test::readFile(run.path() / "running.log").find("slow.pdf is not shown") != std::string::npos; },
      60s))
      << "the document opened later stays: " << test::readFile(run.path() / "running.log");
  EXPECT_FALSE(fs::exists(documents / "Inbox" / "slow.pdf"));

  // Alone, a piped document opens once its copy is whole.
  auto again = run.path() / "again.pdf";
  ASSERT_EQ(::mkfifo(again.c_str(), 0600), 0) << std::strerror(errno);
  feed = ::open(again.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0) << std::strerror(errno);
  ASSERT_EQ(::write(feed, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  auto piped = start({again.string()});
  EXPECT_EQ(piped.status, 0) << piped.output;
  ::close(feed);  // the window holds the pipe from the answer on
  EXPECT_EQ(running->wait(120s), 0) << test::readFile(run.path() / "running.log");
}

// Writes `bytes` into the named pipe `pipe` as a writer that comes late
// does, once something reads the pipe; false when nothing held it open for
// reading within `limit` (a plain open would wait for ever) or the bytes did
// not all go.
bool writeWhenRead(const fs::path& pipe, const std::string& bytes, std::chrono::seconds limit) {
  // A reader that leaves halfway fails the write instead of ending the test.
  std::signal(SIGPIPE, SIG_IGN);
  int feed = -1;
  if (!waitUntil([&] { return (feed = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, limit)) {
    return false;
  }
  ::fcntl(feed, F_SETFL, ::fcntl(feed, F_GETFL) & ~O_NONBLOCK);
  const bool whole = ::write(feed, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  ::close(feed);
  return whole;
}

// A named pipe whose writer comes seconds after the start opens once it has
// been written, as the document a start opens and as one handed to the
// running window, which serves all the while; the start that hands one over
// is answered before anything is written.
TEST_F(SecondStart, APipedDocumentOpensOnceItsLateWriterHasWritten) {
  constexpr auto kLate = 3s;
  ASSERT_TRUE(test::writeBarsPdf(run.path() / "three pages.pdf", 3));
  ASSERT_TRUE(test::writeBarsPdf(run.path() / "one page.pdf", 1));
  const auto late = run.path() / "late.pdf";
  const auto later = run.path() / "later.pdf";
  for (const auto& pipe : {late, later}) ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  const auto shot = run.path() / "waiting.png";
  const auto log = [&] { return test::readFile(run.path() / "running.log"); };

  const auto started = std::chrono::steady_clock::now();
  auto running = startRunning("shot " + shot.string() +
                                  "\nawait \"Selected: 3 / 3\" 60\ndump\nawait \"Selected: 1 / 1\" 60\n",
                              {late.string()});
  EXPECT_TRUE(waitUntil([&] { return fs::exists(shot); }, 30s)) << "the window serves while nobody writes: " << log();
  std::this_thread::sleep_until(started + kLate);
  ASSERT_TRUE(writeWhenRead(late, test::readFile(run.path() / "three pages.pdf"), 30s))
      << "the window still reads the pipe: " << log();
  EXPECT_TRUE(waitUntil([&] { return log().find("\"Selected: 3 / 3\"") != std::string::npos; }, 90s)) << log();

  auto handed = start({later.string()});
  EXPECT_EQ(handed.status, 0) << handed.output;
  std::this_thread::sleep_for(kLate);
  ASSERT_TRUE(writeWhenRead(later, test::readFile(run.path() / "one page.pdf"), 30s))
      << "the window still reads the pipe: " << log();
  EXPECT_EQ(running->wait(120s), 0) << log();
}

// A pipe nobody writes into is given up on once the set time has passed,
// with an alert that names it; from then on nothing reads it (a writer that
// opens it without waiting is refused), and nothing is copied.
TEST_F(SecondStart, APipeNobodyWritesIntoIsGivenUpOnAfterItsTime) {
  test::ScopedEnv limit("QUORLANE_PIPE_WAIT_SECONDS", "1.5");
  const auto silent = run.path() / "silent.pdf";
  ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0) << std::strerror(errno);
  const std::string reason = "Nothing was written into the pipe silent.pdf within 1.5 s.";
  const auto log = [&] { return test::readFile(run.path() / "running.log"); };
  const auto started = std::chrono::steady_clock::now();
  auto running = startRunning("await \"Error\" 30\ndump\nawait \"Ended by the test\" 60\n", {silent.string()});
  // The alert's text, as the dump of the screen quotes it.
  const std::string alert = "\"Cannot open silent.pdf\n" + reason + "\"";
  ASSERT_TRUE(waitUntil([&] { return log().find(alert) != std::string::npos; }, 60s)) << log();
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms) << "not given up on before its time";
  const int writer = ::open(silent.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_EQ(writer < 0 ? errno : 0, ENXIO) << "nothing reads the pipe any more";
  if (writer >= 0) ::close(writer);
  std::error_code missing;
  EXPECT_TRUE(fs::is_empty(documents / "Inbox", missing) || missing) << "nothing is copied";
  running->stop();
}

// The Inbox copies of ended runs go at the next start, whether the run was
// ended by a signal with its preview open or killed, and whether the copy
// was of a document the program was started with or one picked in the
// iCloud Drive screen. A copy that a program still running holds stays
// (here one with other Documents that shares the Inbox), and so does a file
// there the program never made.
TEST(InboxCopiesOfEndedRuns, GoAtTheNextStart) {
  test::TempDir run("inbox-copies");
  const auto inbox = run.path() / "Inbox";
  test::ScopedEnv sharedInbox{"QUORLANE_INBOX", inbox.string()};
  test::ScopedEnv picker{"QUORLANE_PICKER_FOLDER", run.path().string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  fs::create_directories(inbox);
  test::writeFile(inbox / "mine.pdf", "the user's own");
  for (const char* name : {"held.pdf", "picked.pdf"}) ASSERT_TRUE(test::writeBarsPdf(run.path() / name, 1));
  const std::string holdPreview = "await \"Selected: 1 / 1\" 90\ndump\nawait \"never shown\" 600\n";
  int starts = 0;
  auto log = [&](int start) { return test::readFile(run.path() / ("start-" + std::to_string(start) + ".log")); };
  // A headless run on the Documents folder `folder`, driven by `script`.
  auto headless = [&](const std::string& folder, const std::string& script, std::vector<std::string> opened = {}) {
    test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (run.path() / folder).string()};
    auto file = run.path() / ("start-" + std::to_string(++starts));
    test::writeFile(file.string() + ".quorlane", script);
    std::vector<std::string> command{kBinary, "--headless", "--script", file.string() + ".quorlane"};
    command.insert(command.end(), opened.begin(), opened.end());
    return std::make_unique<test::ChildProcess>(command, file.string() + ".log");
  };
  auto previewShown = [&] {
    EXPECT_TRUE(waitUntil([&] { return log(starts).find("\"Selected: 1 / 1\"") != std::string::npos; }, 90s))
        << log(starts);
  };

  auto running = headless("A", holdPreview, {(run.path() / "held.pdf").string()});
  previewShown();
  auto picking = headless("B", "tap \"Cloud services\"\nwait 1\ntap \"iCloud Drive\"\nwait 1\n"
                               "tap \"Select a file to print\"\nwait 1\ntap \"picked.pdf\"\nwait 2\n" + holdPreview);
  previewShown();
  ASSERT_TRUE(fs::exists(inbox / "held.pdf") && fs::exists(inbox / "picked.pdf"));
  picking->stop();
  EXPECT_EQ(headless("B", "wait 1\n")->wait(60s), 0) << log(starts);
  EXPECT_FALSE(fs::exists(inbox / "picked.pdf")) << "the copy of the run that ended";
  EXPECT_TRUE(fs::exists(inbox / "held.pdf")) << "the copy a running program holds";

  running->signal(SIGKILL);
  running->wait(10s);
  EXPECT_EQ(headless("A", "wait 1\n")->wait(60s), 0) << log(starts);
  EXPECT_FALSE(fs::exists(inbox / "held.pdf")) << "the copy of the run that was killed";
  EXPECT_EQ(test::readFile(inbox / "mine.pdf"), "the user's own");
}

// A document that cannot be opened is refused with an alert that names it
// and says why.
TEST(OpenedDocument, ThatCannotBeOpenedIsRefusedWithItsReason) {
  test::TempDir run("refused");
  test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  fs::create_directories(run.path() / "folder.pdf");
  // Over the bound of a text file by one byte.
  test::writeFile(run.path() / "big.txt", std::string(TextPageProvider::kMaxFileBytes + 1, 'a'));
  test::writeFile(run.path() / "refused.quorlane", "await \"Error\" 30\n");
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {"nosuch.pdf", "The file nosuch.pdf does not exist."},
      {"folder.pdf", "The item folder.pdf is not a file."},
      {"big.txt", "The text file is larger than 4 MiB."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = run.path() / (c.name + ".log");
    test::ChildProcess program(
        {kBinary, "--headless", "--script", (run.path() / "refused.quorlane").string(), (run.path() / c.name).string()},
        log);
    EXPECT_EQ(program.wait(60s), 0) << test::readFile(log);
    EXPECT_NE(test::readFile(log).find("Cannot open " + c.name + "\n" + c.reason), std::string::npos)
        << test::readFile(log);
    std::error_code missing;
    EXPECT_TRUE(fs::is_empty(run.path() / "Documents" / "Inbox", missing) || missing) << "no copy is kept";
  }
}

// No window system says a headless run is in front; it is, so the saved
// online-service session is renewed as for a window that becomes active.
TEST(HeadlessRun, RenewsTheSavedOnlineSessionAsAnActiveWindow) {
  test::FakeOnlineService service;
  test::TempDir run("headless-active");
  test::ScopedEnv documentsFolder("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  test::ScopedEnv domain(OnlineServiceEndpoints::kPrintingDomainVariable, service.address());
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  // A session saved by an older run, whose file still held the token: the
  // program moves it into its password store and signs in with it.
  auto archive = *KeyedArchiver::archivedDataWithRootValue(
      Value(ValueDict{{"serverToken", std::string(test::FakeOnlineService::kToken)}}));
  test::writeFile(Settings::path(), std::string(archive.begin(), archive.end()));
  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");

  test::ChildProcess program({kBinary, "--headless", "--script", (run.path() / "idle.quorlane").string()},
                             run.path() / "quorlane.log");
  ASSERT_EQ(program.wait(60s), 0) << test::readFile(run.path() / "quorlane.log");
  auto actions = service.actions();
  ASSERT_NE(std::find(actions.begin(), actions.end(), "Login"), actions.end()) << test::readFile(run.path() / "quorlane.log");
  auto login = service.lastData("Login");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->childText("token"), test::FakeOnlineService::kToken);
}

// A run folder whose lib/ holds an empty file under `soname`: found before
// the system's copy, and no library at all. A headless run from there shows
// the first screen and ends; what it wrote lands in `log`.
class WithoutLibrary {
 public:
  WithoutLibrary(const std::string& name, const std::string& soname)
      : run_(name),
        library_(run_.path() / "lib" / soname),
        libraries_("LD_LIBRARY_PATH", library_.parent_path().string()),
        documents_("QUORLANE_DOCUMENTS", (run_.path() / "Documents").string()),
        quiet_("QUORLANE_DISCOVERY_QUIET", "1") {
    test::writeFile(library_, "");
    test::writeFile(run_.path() / "first.quorlane", "dump\n");
  }
  const fs::path& library() const { return library_; }
  fs::path log(const std::string& name) const { return run_.path() / name; }
  std::optional<int> showFirstScreen(const fs::path& log) const {
    test::ChildProcess headless({kBinary, "--headless", "--script", (run_.path() / "first.quorlane").string()}, log);
    return headless.wait(60s);
  }

 private:
  test::TempDir run_;
  fs::path library_;
  test::ScopedEnv libraries_, documents_, quiet_;
};

// The window library is opened only when a window is asked for: a headless
// run never needs it, and a start that asks for a window and cannot open
// the library says which one and why, and ends.
TEST(WindowLibrary, IsOpenedOnlyForAWindowAndItsAbsenceIsSaid) {
  WithoutLibrary run("window-library", "libSDL2-2.0.so.0");
  test::ScopedEnv display("DISPLAY", ":99");
  EXPECT_EQ(run.showFirstScreen(run.log("headless.log")), 0) << test::readFile(run.log("headless.log"));

  test::ChildProcess windowed({kBinary}, run.log("windowed.log"));
  EXPECT_EQ(windowed.wait(60s), 1);
  const std::string said = test::readFile(run.log("windowed.log"));
  EXPECT_NE(said.find("quorlane: cannot open a window: " + run.library().string()), std::string::npos) << said;
}

// The images are drawn by a library opened on first use: without it the
// first screen still stands, with placeholders, and the log names the
// library that could not be opened.
TEST(SvgLibrary, ItsAbsenceLeavesPlaceholdersAndIsSaid) {
  WithoutLibrary run("svg-library", "librsvg-2.so.2");
  ASSERT_EQ(run.showFirstScreen(run.log("quorlane.log")), 0) << test::readFile(run.log("quorlane.log"));
  const std::string said = test::readFile(run.log("quorlane.log"));
  EXPECT_NE(said.find("main_menu_gallery"), std::string::npos) << said;
  EXPECT_NE(said.find(run.library().string()), std::string::npos) << said;
  EXPECT_NE(said.find("drawing a placeholder"), std::string::npos) << said;
}

}  // namespace
}  // namespace quorlane
