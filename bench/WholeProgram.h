#pragma once
// What the benchmarks that time whole programs share: running a program to
// its end, and the web engine's own one-shot print to PDF, which is what a
// user would run by hand beside ours.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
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

// The engine's --print-to-pdf of `url` into `out`, as one command.
inline int engineOneShotPdf(const std::string& url, const std::filesystem::path& out) {
  std::vector<std::string> argv = {web::Browser::executablePath().string(), "--disable-gpu",
                                   "--print-to-pdf=" + out.string(), url};
  // The engine runs its sandbox only when not root.
  if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
  return runProgram(argv);
}

}  // namespace quorlane::bench
