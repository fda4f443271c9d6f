#include "platform/ui/PrintService.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

extern char** environ;

namespace quorlane::ui {

namespace {
constexpr const char* kDefaultCommand = "lp";
// What the command prints is kept only to explain a refusal.
constexpr size_t kOutputLimit = 4096;

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string lastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  auto cut = text.find_last_of('\n');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Runs `argv` with stdin from /dev/null and stdout and stderr captured;
// answers the wait status, or an error when it could not be started.
std::optional<std::string> run(const std::vector<std::string>& argv, int* status, std::string* output) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::string("cannot create a pipe: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return "cannot run " + argv[0] + ": " + std::strerror(rc);
  }
  char buffer[1024];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output->size() < kOutputLimit) output->append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  while (::waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return "cannot wait for " + argv[0] + ": " + std::strerror(errno);
  }
  return std::nullopt;
}
}  // namespace

std::string PrintService::command() {
  const char* configured = std::getenv(kCommandVariable);
  return configured && *configured ? configured : kDefaultCommand;
}

std::vector<std::string> PrintService::arguments(const Job& job, const std::string& file) {
  std::vector<std::string> argv = {command(), "-t", job.name};
  if (!job.media.empty()) argv.insert(argv.end(), {"-o", "media=" + job.media});
  argv.insert(argv.end(), {"-o", job.landscape ? "orientation-requested=4" : "orientation-requested=3"});
  argv.insert(argv.end(), {"-o", job.color ? "print-color-mode=color" : "print-color-mode=monochrome"});
  argv.push_back(file);
  return argv;
}

void PrintService::submit(Job job, std::vector<std::vector<uint8_t>> documents, Completion completion) {
  dispatch::global([job = std::move(job), documents = std::move(documents), completion = std::move(completion)] {
    std::optional<std::string> error;
    for (const auto& document : documents) {
      if ((error = submitOne(job, document))) break;
    }
    dispatch::main([completion, error] {
      if (completion) completion(error);
    });
  });
}

std::optional<std::string> PrintService::submitOne(const Job& job, const std::vector<uint8_t>& document) {
  const auto folder = Paths::temp();
  if (auto problem = Paths::ensureDirectory(folder)) return "cannot create " + folder.string() + ": " + *problem;
  std::string name = (folder / "print-XXXXXX.pdf").string();
  int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) return "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
  bool written = writeAll(fd, document);
  written = ::close(fd) == 0 && written;
  std::optional<std::string> error;
  if (!written) {
    error = "cannot write " + name;
  } else {
    int status = 0;
    std::string output;
    auto argv = arguments(job, name);
    error = run(argv, &status, &output);
    if (!error && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      std::string reason = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                             : "signal " + std::to_string(WTERMSIG(status));
      auto said = lastLine(output);
      error = argv[0] + " failed (" + reason + ")" + (said.empty() ? "" : ": " + said);
    } else if (!error) {
      QLOG_INFO("print service accepted \"{}\": {}", job.name, lastLine(output));
    }
  }
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
  return error;
}

}  // namespace quorlane::ui
