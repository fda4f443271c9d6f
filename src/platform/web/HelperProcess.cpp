/*
 * Starts a helper program with fork and execve, and owns its pid until the program is reaped.
 * start() builds the environment, the argument list and the output descriptor before forking. The
 * child then moves the requested descriptors into place, and the parent learns through a
 * close-on-exec pipe whether execve succeeded. A moved-from object holds pid 0. kill() and the
 * destructor end the whole process group, while wait() reaps a program that ended by itself.
 */
#include "platform/web/HelperProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace quorlane::web {
namespace {

// An exit gives its code and a signal gives 128 plus its number, so SIGKILL (9) gives 137.
int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

std::optional<HelperProcess> HelperProcess::start(const Options& options, std::string* error) {
  if (options.argv.empty()) {
    if (error) *error = "no program given";
    return std::nullopt;
  }
  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls are allowed.
  std::vector<std::string> envStrings;
  // Our entries whose names the options set are dropped, so each name appears once and the
  // options' values win.
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    auto name = text.substr(0, text.find('='));
    if (!options.environment.count(name)) envStrings.push_back(std::move(text));
  }
  for (const auto& [name, value] : options.environment) envStrings.push_back(name + "=" + value);
  std::vector<char*> env;
  // These pointers point into envStrings and argvStrings, which must stay unchanged until execve.
  for (auto& text : envStrings) env.push_back(text.data());
  env.push_back(nullptr);
  std::vector<std::string> argvStrings = options.argv;
  std::vector<char*> argv;
  for (auto& text : argvStrings) argv.push_back(text.data());
  argv.push_back(nullptr);
  const std::string output = options.output.empty() ? std::string("/dev/null") : options.output.string();
  // Opened close-on-exec: only the copies dup2 puts on 1 and 2 reach the program.
  const int outputFd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (outputFd < 0) {
    if (error) *error = "cannot open " + output + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(outputFd);
    if (error) *error = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  // Copied out of the map because the child overwrites the sources as it parks them.
  std::vector<std::pair<int, int>> moves(options.descriptors.begin(), options.descriptors.end());
  // Taken before fork, so the child can tell whether its parent is still the one that started it.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(outputFd);
    ::close(report[0]);
    ::close(report[1]);
    if (error) *error = std::string("fork: ") + std::strerror(errno);
    return std::nullopt;
  }
  // The child gets a process group of its own, so kill(-pid) reaches its children too, and it gets
  // SIGKILL when the forking thread dies.
  if (pid == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent died before prctl
    // Nothing of ours leaks into the program but what it was given.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Park the descriptors above every target number first, so one target
    // never overwrites a source another still needs.
    for (auto& move : moves) move.second = ::fcntl(move.second, F_DUPFD_CLOEXEC, 100);
    // dup2 clears close-on-exec on each target, so 0, 1, 2 and the requested numbers stay open
    // across execve.
    const int nullFd = ::open("/dev/null", O_RDONLY);
    ::dup2(nullFd, 0);
    ::dup2(outputFd, 1);
    ::dup2(outputFd, 2);
    // For the descriptors {3: 7, 4: 3}, both sources are first parked at 100 or above. Moving 7's
    // copy onto 3 then cannot destroy the 3 that 4 needs.
    for (const auto& [target, parked] : moves) ::dup2(parked, target);
    ::execve(argv[0], argv.data(), env.data());
    // errno is saved at once; the parent reads it through the pipe.
    const int code = errno;
    [[maybe_unused]] auto written = ::write(report[1], &code, sizeof code);
    ::_exit(127);
  }
  ::close(outputFd);
  ::close(report[1]);
  int code = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // A whole int means execve failed, so the exiting child is reaped here. End of file means execve
  // closed the write end.
  if (got == sizeof code) {
    ::waitpid(pid, nullptr, 0);
    if (error) *error = "cannot run " + options.argv[0] + ": " + std::strerror(code);
    return std::nullopt;
  }
  return HelperProcess(pid);
}

// The other object keeps pid 0, so its destructor kills nothing.
HelperProcess::HelperProcess(HelperProcess&& other) noexcept : pid_(std::exchange(other.pid_, 0)) {}

HelperProcess& HelperProcess::operator=(HelperProcess&& other) noexcept {
  if (this != &other) {
    // The program this object held is ended before it takes the other's.
    kill();
    pid_ = std::exchange(other.pid_, 0);
  }
  return *this;
}

HelperProcess::~HelperProcess() { kill(); }

std::optional<int> HelperProcess::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    int status = 0;
    // WNOHANG keeps each check instant, with 5 ms sleeps until the deadline. With a zero limit, as
    // in poll(), it checks exactly once.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Children the program left behind in its group go with it.
      ::kill(-pid_, SIGKILL);
      pid_ = 0;
      return exitStatus(status);
    }
    // Any waitpid failure other than EINTR drops the pid and reports 137, as if the program was
    // killed.
    if (done < 0 && errno != EINTR) {
      pid_ = 0;
      return 128 + SIGKILL;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

void HelperProcess::kill() {
  // The group is killed first, then the leader in case it left the group, and waitpid reaps it.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

}  // namespace quorlane::web
