#pragma once
// A printer chosen in an earlier run, and a run of the program that prints
// to it: what `quorlane --headless --script S FILE` does for a user whose
// printer is already selected.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/drivers/Hplip.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane::test {

// What an earlier run left: `printer` with the driver of `model` (the
// default one when none) in the printers archive, selected. False when the
// driver refuses it.
inline bool storeSelectedPrinter(const std::shared_ptr<HXPrinter>& printer,
                                 const std::optional<std::string>& model = std::nullopt) {
  ScopedGlobals scope;
  scope.get().settings = std::make_shared<Settings>();
  auto hplip = std::make_shared<Hplip>();  // the registry holds libraries weakly
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip);
  auto list = std::make_shared<HXPrinterList>();
  scope.get().printerList = list;
  if (!DiscoveredPrinterRecords::applyDriver(*printer, model)) return false;
  list->addPrinter(printer);
  list->setSelectedPrinter(printer);
  list->commitChanges();
  return true;
}

// Starts `quorlane --headless --script` with `script` (on `document`, when
// there is one), with Documents in `run` (where storeSelectedPrinter left
// the printer, inside the same run's QUORLANE_DOCUMENTS) and `options`
// (`--tablet`); the program's output goes to the run's "quorlane.log".
inline std::unique_ptr<ChildProcess> startScript(const TempDir& run,
                                                 const std::optional<std::filesystem::path>& document,
                                                 const std::string& script,
                                                 const std::vector<std::string>& options = {}) {
  Settings().setDisplayedWizardPrompt(true);
  auto scriptFile = run.path() / "print.quorlane";
  writeFile(scriptFile, script);
  std::vector<std::string> command{binaryDir() + "/bin/quorlane", "--headless", "--script", scriptFile.string()};
  command.insert(command.end(), options.begin(), options.end());
  if (document) command.push_back(document->string());
  return std::make_unique<ChildProcess>(command, run.path() / "quorlane.log");
}

// Whether the script started by startScript (its output in `log`) has come
// to a `dump` line within `limit`, as a script does to tell the test it has
// reached a step; false at once when the script failed.
inline bool scriptReachedDump(const std::filesystem::path& log, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::string said = readFile(log);
    if (said.find("script failed") != std::string::npos) return false;
    if (said.find("\nWindow (") != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Runs the script as startScript does; answers the exit status and leaves
// the program's output in `log`.
inline int runScript(const TempDir& run, const std::optional<std::filesystem::path>& document,
                     const std::string& script, std::string& log, const std::vector<std::string>& options = {}) {
  auto app = startScript(run, document, script, options);
  auto status = app->wait(std::chrono::seconds(240));
  log = readFile(run.path() / "quorlane.log");
  return status.value_or(-1);
}

}  // namespace quorlane::test
