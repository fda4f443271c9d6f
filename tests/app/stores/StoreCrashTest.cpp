// Every store survives a crash in the middle of its own write: a child
// process writes a new generation and is killed at the N-th file operation of
// that write (before a write, an fsync, a close or the rename); the store then
// loads with the old generation or the new one, never lost and never half,
// and the next start of the programs leaves none of the write's hidden files.
// Settings (favourites, history, accounts), user defaults and the printers
// archive live in Documents and Library; shared items in the group folder;
// downloads and converted documents in Temp.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/LaunchCleanup.h"
#include "core/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/http/HttpClient.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "support/FakeHttpServer.h"
#include "support/ForkAtRest.h"
#include "core/settings/Settings.h"
#include "core/util/DirectoryManager.h"
#include "core/util/InboxCopies.h"
#include "extension/SharedFileWriter.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/TempDir.h"

// The file operations a store's write is made of. Each passes through
// unchanged until a child arms the crash point; then the N-th of them kills
// the process before it happens, as a power cut or a kill -9 would.
namespace {

long crashAt = 0;  // 0: disarmed
long operations = 0;

void countOperation() {
  if (crashAt == 0) return;
  if (++operations == crashAt) ::raise(SIGKILL);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  countOperation();
  return real(fd, buffer, size);
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  countOperation();
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  countOperation();
  return real(fd);
}

int close(int fd) {
  static auto real = next<int (*)(int)>("close");
  countOperation();
  return real(fd);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  countOperation();
  return real(from, to);
}

}  // extern "C"

namespace quorlane {
namespace {

// One store: how to write generation `n`, and which generation a fresh load
// finds (none when the store is gone or unreadable).
struct Store {
  const char* name;
  std::function<void(int n)> write;
  std::function<std::optional<int>()> load;
  // Whether the write makes the same file operations every time; a download
  // writes its body in as many pieces as the socket delivers.
  bool sameOperations = true;
};

// A value big enough that a store's file spans several pages.
std::string generationText(int n) { return "generation " + std::to_string(n) + std::string(20000, 'x'); }

std::optional<int> generationIn(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  for (int n : {1, 2}) {
    if (*text == generationText(n)) return n;
  }
  return std::nullopt;
}

std::optional<std::string> firstString(const std::optional<ValueArray>& array) {
  if (!array || array->empty()) return std::nullopt;
  const auto* entry = (*array)[0].array();
  if (!entry || entry->empty()) return std::nullopt;
  const auto* text = (*entry)[0].string();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::shared_ptr<HXPrinter> printerOfGeneration(int n) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setPublicId("office");
  printer->setTitle(generationText(n));
  printer->setAddress("127.0.0.1:9100");
  printer->setProtocol("_pdl-datastream._tcp.");
  return printer;
}

// The generation of the newest item in `folder`; none when an item is missing
// or not whole, whatever else the folder holds.
std::optional<int> newestItem(const std::filesystem::path& folder) {
  std::optional<int> newest;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto name = entry.path().filename().string();
    if (name.starts_with(".")) continue;  // what the readers skip
    const auto found = generationIn(test::readFile(entry.path()));
    if (!found) return std::nullopt;
    newest = std::max(newest.value_or(0), *found);
  }
  return newest;
}

// Like newestItem, and none too when an item may be read by anyone but its
// owner: a copy of the user's document is theirs alone.
std::optional<int> newestPrivateItem(const std::filesystem::path& folder) {
  using std::filesystem::perms;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".")) continue;
    if ((entry.status().permissions() & perms::all) != (perms::owner_read | perms::owner_write)) return std::nullopt;
  }
  return newestItem(folder);
}

// Fetches generation `n` from `server` into a new download file and gives it
// `name` in Temp, as a cloud browser does with a file it downloaded.
void downloadIntoTemp(const test::FakeHttpServer& server, int n, const std::string& name, bool replacing) {
  auto file = CloudServicesHelper::createDownloadFile();
  if (!file) return;
  HttpRequest request;
  request.url = "http://" + server.address() + "/" + std::to_string(n);
  request.responseFile = *file;
  std::optional<HttpResult> result;
  HttpCallbacks callbacks;
  callbacks.completion = [&result](HttpResult done) { result = std::move(done); };
  HttpClient::shared().start(std::move(request), std::move(callbacks));
  RunLoop::main().runUntil([&result] { return result.has_value(); }, std::chrono::seconds(10));
  if (result && !result->error && result->response.statusCode == 200) {
    CloudServicesHelper::moveIntoTemp(name, *file, replacing);
  }
}

// What the next start of quorlane and of qfpext leaves of hidden files (the
// writes' temporary files) in the folders they write.
// A file a running program holds locked: the record of the Inbox copies
// this test process made is its own while it runs, no leftover.
bool heldByARunningProgram(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (fd >= 0) ::close(fd);
  return held;
}

std::vector<std::string> leftoversAfterNextStart() {
  LaunchCleanup::cleanUpAfterEarlierRuns();
  std::string error;
  EXPECT_TRUE(SharedFileWriter::holdSharedFolder(error)) << error;
  std::vector<std::string> left;
  for (const auto& folder : {Paths::documents(), Paths::inbox(), DirectoryManager::shareDirectoryPath()}) {
    std::error_code ignored;
    for (std::filesystem::directory_iterator it(folder, ignored), end; !ignored && it != end; it.increment(ignored)) {
      if (it->path().filename().string().starts_with(".") && !heldByARunningProgram(it->path())) {
        left.push_back(it->path().string());
      }
    }
  }
  return left;
}

// Runs `store.write(2)` in a child that is killed at its `at`-th file
// operation (never, when `at` is 0); answers the number of operations the
// write made, -1 when it was killed, or -2 when it ended otherwise.
long writeInChild(const Store& store, long at) {
  int pipe[2];
  if (::pipe(pipe) != 0) return -2;
  const pid_t child = test::forkAtRest();
  if (child == 0) {
    ::alarm(20);
    crashAt = at == 0 ? -1 : at;  // -1 counts without ever reaching the crash
    store.write(2);
    const long made = operations;
    ::syscall(SYS_write, pipe[1], &made, sizeof made);
    ::_exit(0);
  }
  ::syscall(SYS_close, pipe[1]);
  long made = -1;
  const bool reported = ::read(pipe[0], &made, sizeof made) == sizeof made;
  ::syscall(SYS_close, pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && reported) return made;
  ADD_FAILURE() << "the writing child " << (WIFSIGNALED(status) ? "was ended by signal " + std::to_string(WTERMSIG(status))
                                                                 : "ended with status " + std::to_string(WEXITSTATUS(status)))
                << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? " (it did not end within 20 s)" : "");
  return -2;
}

// Runs `work` in a child process that then ends normally: a run of the
// program that has come and gone.
void inARunOfItsOwn(const std::function<void()>& work) {
  const pid_t child = test::forkAtRest();
  if (child == 0) {
    ::alarm(20);
    work();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

// One store a test, so that the runs of the stores can be spread over shards.
class StoreCrashTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    globals_.get().settings = std::make_shared<Settings>();
    globals_.get().printerList = std::make_shared<HXPrinterList>();
  }
  // The stores live in memory: a killed process leaves the page cache as it
  // was, so what a load finds is the same whether a sync reached the disk or
  // not, and the hundreds of syncs of a test would otherwise wait for it.
  test::TempDir home_{"quorlane-stores", test::memoryBackedFolder()};
  test::ScopedEnv documents_{"QUORLANE_DOCUMENTS", (home_.path() / "Documents").string()};
  test::ScopedEnv group_{"QUORLANE_GROUP", (home_.path() / "group").string()};
  ScopedGlobals globals_;
  // The cloud service a download comes from: "/<n>" is generation n.
  test::FakeHttpServer service_{[](const test::FakeHttpRequest& request) {
    test::FakeHttpResponse response;
    response.contentType = "application/pdf";
    response.body = generationText(std::stoi(request.path().substr(1)));
    return response;
  }};
};

std::vector<Store> stores(Globals& globals, const test::FakeHttpServer& service) {
  auto settings = [&globals] { return globals.settings; };
  const auto shared = DirectoryManager::shareDirectoryPath();
  const auto temp = Paths::temp();
  auto emptyTempFirst = [temp](int n) {
    // The old generation is one file; the new one is a second file.
    if (n != 1) return;
    std::filesystem::remove_all(temp);
    std::filesystem::create_directories(temp);
  };
  // The documents the user opens: generation n is "report.pdf" in "n".
  const auto originals = Paths::documents() / "Originals";
  for (int n : {1, 2}) test::writeFile(originals / std::to_string(n) / "report.pdf", generationText(n));
  const auto inbox = Paths::inbox();
  return {
      {"inbox copy of an opened document",
       [originals, inbox](int n) {
         auto copy = [&] {
           std::string error;
           InboxCopies::copy(originals / std::to_string(n) / "report.pdf", inbox, error);
         };
         if (n != 1) return copy();
         // The old generation is one copy, made by a run that has ended; the
         // new one is a second copy. Were it made here, the killed child
         // would inherit this process's locked record and write into it, as
         // no separate run of the program ever does.
         std::filesystem::remove_all(inbox);
         inARunOfItsOwn(copy);
       },
       [inbox] { return newestPrivateItem(inbox); }},
      {"cloud download replacing the last",
       [&service](int n) { downloadIntoTemp(service, n, "converted.pdf", true); },
       [temp] { return generationIn(test::readFile(temp / "converted.pdf")); }, false},
      {"cloud download under the service's name",
       [&service, emptyTempFirst](int n) {
         emptyTempFirst(n);
         downloadIntoTemp(service, n, "report.pdf", false);
       },
       [temp] { return newestItem(temp); }, false},
      {"converted document",
       [](int n) {
         const auto text = generationText(n);
         CloudServicesHelper::saveToTemp("tempFile.pdf", std::vector<uint8_t>(text.begin(), text.end()), true);
       },
       [temp] { return generationIn(test::readFile(temp / "tempFile.pdf")); }},
      {"attachment under its own name",
       [emptyTempFirst](int n) {
         emptyTempFirst(n);
         const auto text = generationText(n);
         CloudServicesHelper::saveToTemp("invoice.pdf", std::vector<uint8_t>(text.begin(), text.end()), false);
       },
       [temp] { return newestItem(temp); }},
      {"shared items",
       [shared](int n) {
         // The old generation is one item; the new one is a second item.
         if (n == 1) {
           std::filesystem::remove_all(shared);
           std::filesystem::create_directories(shared);
         }
         const auto text = generationText(n);
         std::string error;
         SharedFileWriter::write(shared, "note.txt", std::vector<uint8_t>(text.begin(), text.end()), error);
       },
       [shared] { return newestItem(shared); }},
      {"favourites",
       [settings](int n) {
         settings()->setWebFavorites(ValueArray{Value(ValueArray{Value(generationText(n)), Value("Start")})});
       },
       [] { return generationIn(firstString(Settings().webFavorites())); }},
      {"history",
       [settings](int n) {
         settings()->setWebHistory(ValueArray{Value(ValueArray{Value(generationText(n)), Value("Page")})});
       },
       [] { return generationIn(firstString(Settings().webHistory())); }},
      {"mail account", [settings](int n) { settings()->setImapUsername(generationText(n)); },
       [] { return generationIn(Settings().imapUsername()); }},
      {"online account", [settings](int n) { settings()->setQfbServer(generationText(n)); },
       [] { return generationIn(Settings().qfbServer()); }},
      {"printers",
       [&globals](int n) {
         // The listed record, which a later generation refreshes.
         globals.printerList->setSelectedPrinter(globals.printerList->addPrinter(printerOfGeneration(n)));
         globals.printerList->commitChanges();
       },
       [] {
         HXPrinterList list;
         auto selected = list.selectedPrinter();
         return selected ? generationIn(selected->title()) : std::nullopt;
       }},
      {"user defaults",
       [](int n) {
         auto& defaults = UserDefaults::standardUserDefaults();
         defaults.setObject(Value(generationText(n)), "promo");
         defaults.synchronize();
       },
       [] {
         auto& defaults = UserDefaults::standardUserDefaults();
         defaults.reset();
         return generationIn(defaults.stringForKey("promo"));
       }},
  };
}

TEST_P(StoreCrashTest, LoadsTheOldOrTheNewGenerationAfterACrashInsideItsWrite) {
  constexpr int kRuns = 100;
  std::mt19937 random(20261214);
  const auto all = stores(globals_.get(), service_);
  const auto found = std::find_if(all.begin(), all.end(), [](const Store& store) { return store.name == GetParam(); });
  ASSERT_NE(found, all.end());
  const Store& store = *found;
  store.write(1);
  ASSERT_EQ(store.load(), 1);
  const long made = writeInChild(store, 0);
  ASSERT_GT(made, 0) << "the write makes file operations";
  ASSERT_EQ(store.load(), 2);

  int sawOld = 0, sawNew = 0;
  for (int run = 0; run < kRuns; ++run) {
    store.write(1);
    // Every operation once, then random ones.
    const long at = run < made ? run + 1 : 1 + long(random() % made);
    const long outcome = writeInChild(store, at);
    // A write of fewer operations than counted before may end untouched.
    if (store.sameOperations || outcome < 0 || outcome >= at) {
      ASSERT_EQ(outcome, -1) << "killed at operation " << at << " of " << made;
    }
    const auto loaded = store.load();
    ASSERT_TRUE(loaded == 1 || loaded == 2) << "after a kill at operation " << at << " of " << made
                                            << " the store holds " << (loaded ? std::to_string(*loaded) : "nothing");
    ++(loaded == 1 ? sawOld : sawNew);
    const auto left = leftoversAfterNextStart();
    ASSERT_TRUE(left.empty()) << "after a kill at operation " << at << " the next start leaves " << left[0];
  }
  EXPECT_GT(sawOld, 0) << "some crash falls before the new generation is in place";
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreCrashTest,
                         ::testing::Values("inbox copy of an opened document", "cloud download replacing the last", "cloud download under the service's name",
                                           "converted document", "attachment under its own name", "shared items",
                                           "favourites", "history", "mail account", "online account", "printers",
                                           "user defaults"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace quorlane
