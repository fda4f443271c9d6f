#pragma once
// A headless quorlane running the user's steps from a script, in a folder of
// its own, with the cloud stand-ins' certificates trusted; later starts hand
// it links and documents as the desktop does. Its screens and log go to one
// file the test reads.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "integration/support/ChildProcess.h"
#include "integration/support/WallClockWait.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class RunningQuorlane {
 public:
  RunningQuorlane(const TempDir& run, const TestCertificates& certificates, const std::string& script)
      : run_(run.path()), documents_("QUORLANE_DOCUMENTS", (run_ / "Documents").string()),
        caFile_("QUORLANE_CLOUD_CA", certificates.caFile().string()),
        printCaFile_("QUORLANE_CLOUDPRINT_CA", certificates.caFile().string()) {
    writeFile(run_ / "running.quorlane", script);
  }

  // Starts the program; the stand-ins' addresses are in the environment by now.
  void start() {
    process_.emplace(std::vector<std::string>{binary(), "--headless", "--script", (run_ / "running.quorlane").string()},
                     log_);
  }
  std::string log() const { return readFile(log_); }
  // Waits up to `limit` for `text` in what the program has said or dumped.
  bool awaits(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(90)) const {
    return waitFor([&] { return log().find(text) != std::string::npos; }, limit);
  }
  // Hands `argument` (a link or a file) over as a later `quorlane ARGUMENT`
  // start; that start's exit status (none when it did not end), and what
  // it said in `said`.
  std::optional<int> hand(const std::string& argument, std::string* said = nullptr) {
    const auto output = run_ / ("later-" + std::to_string(++starts_) + ".log");
    ChildProcess later({binary(), argument}, output);
    auto status = later.wait(std::chrono::seconds(60));
    if (said) *said = readFile(output);
    return status;
  }
  // The script's end: its exit status, none when it did not end.
  std::optional<int> wait() { return process_ ? process_->wait(std::chrono::seconds(120)) : std::nullopt; }

 private:
  static std::string binary() { return binaryDir() + "/bin/quorlane"; }

  std::filesystem::path run_;
  std::filesystem::path log_ = run_ / "running.log";
  ScopedEnv documents_;
  ScopedEnv discoveryQuiet_{"QUORLANE_DISCOVERY_QUIET", "1"};
  ScopedEnv caFile_;
  ScopedEnv printCaFile_;
  int starts_ = 0;
  std::optional<ChildProcess> process_;
};

}  // namespace quorlane::test
