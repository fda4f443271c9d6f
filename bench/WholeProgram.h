#pragma once
// What the benchmarks that time whole programs share: running a program to
// its end, and the web engine's own one-shot print to PDF, which is what a
// user would run by hand beside ours.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/Browser.h"
#include "platform/web/HelperProcess.h"

namespace quorlane::bench {

// A program of this build, found beside the benchmark's own folder.
inline std::filesystem::path builtProgram(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "bin" / name;
}

// The program's exit status, or -1 when it did not start or end in time.
inline int runProgram(const std::vector<std::string>& argv, std::map<std::string, std::string> environment = {}) {
  web::HelperProcess::Options options;
  options.argv = argv;
  options.environment = std::move(environment);
  auto process = web::HelperProcess::start(options);
  if (!process) return -1;
  return process->wait(std::chrono::minutes(3)).value_or(-1);
}

// A program of this build run with its standard output on a pipe, so a
// benchmark can act at the moment it first writes there: a script's `dump`
// marks a screen standing. Its standard error goes to `log` (or nowhere).
// The program is killed, if still running, when this ends.
class WatchedProgram {
 public:
  WatchedProgram(const std::vector<std::string>& argv, std::map<std::string, std::string> environment,
                 const std::filesystem::path& log = {}) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    web::HelperProcess::Options options;
    options.argv = argv;
    options.environment = std::move(environment);
    options.descriptors = {{1, fds[1]}};
    options.output = log;
    process_ = web::HelperProcess::start(options);
    ::close(fds[1]);
    pipe_ = fds[0];
  }
  ~WatchedProgram() {
    if (pipe_ >= 0) ::close(pipe_);
  }
  WatchedProgram(const WatchedProgram&) = delete;
  WatchedProgram& operator=(const WatchedProgram&) = delete;

  bool started() const { return process_.has_value(); }
  pid_t pid() const { return process_ ? process_->pid() : 0; }

  // Waits up to `limit` for output that holds `text` (any output when
  // empty): false at the output's end or when it did not come in time.
  bool awaitOutput(std::chrono::milliseconds limit, const std::string& text = {}) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + limit;
    pollfd readable{pipe_, POLLIN, 0};
    char buffer[4096];
    while (started()) {
      const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
      if (left < 0 || ::poll(&readable, 1, int(left)) <= 0) return false;
      const ssize_t got = ::read(pipe_, buffer, sizeof buffer);
      if (got <= 0) return false;
      output_.append(buffer, size_t(got));
      if (output_.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Reads the output to its end and waits for the exit: the exit status, or
  // -1 when the program did not end within `limit`.
  int finish(std::chrono::milliseconds limit) {
    while (awaitOutput(limit)) {
    }
    return process_ ? process_->wait(limit).value_or(-1) : -1;
  }

 private:
  int pipe_ = -1;
  std::string output_;
  std::optional<web::HelperProcess> process_;
};

// The engine's --print-to-pdf of `url` into `out`, as one command.
inline int engineOneShotPdf(const std::string& url, const std::filesystem::path& out) {
  std::vector<std::string> argv = {web::Browser::executablePath().string(), "--disable-gpu",
                                   "--print-to-pdf=" + out.string(), url};
  // The engine runs its sandbox only when not root.
  if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
  return runProgram(argv);
}

}  // namespace quorlane::bench
