#pragma once
// The application as a user runs it against the cloud stand-ins: the Google
// (Drive, Gmail), Google printers, Dropbox and OneDrive stand-ins on loopback
// with the test CA, their sign-in pages shown by the real web engine, the
// secrets in memory (or in the test session's keyring) and the data folders
// in a fresh folder of the test's.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "integration/support/ChildProcess.h"
#include "support/FakeCloudPrintService.h"
#include "support/FakeDropbox.h"
#include "support/FakeGoogle.h"
#include "support/FakeOneDrive.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/WebEngine.h"

namespace quorlane::test {

class ScriptedCloudRun : public ::testing::Test {
 protected:
  void SetUp() override {
    QUORLANE_REQUIRE_WEB_ENGINE();
    ASSERT_TRUE(certificates.valid()) << certificates.error();
    google = std::make_unique<FakeGoogle>(certificates);
    dropbox = std::make_unique<FakeDropbox>(certificates);
    onedrive = std::make_unique<FakeOneDrive>(certificates);
    cloudPrint = std::make_unique<FakeCloudPrintService>(certificates);
  }

  // Runs `quorlane --headless --script` with `script`: its exit status, none
  // when it did not end within `limit`; what it wrote in `log`.
  std::optional<int> runScript(const std::string& script, std::chrono::seconds limit, std::string& log) {
    const auto file = folder.path() / "run.quorlane";
    writeFile(file, script);
    const auto output = folder.path() / "quorlane.log";
    const std::string ca = certificates.caFile().string();
    ScopedEnv settings[] = {
        {"QUORLANE_DOCUMENTS", (folder.path() / "Documents").string()},
        {"QUORLANE_GROUP", (folder.path() / "group").string()},
        {"QUORLANE_DISCOVERY_QUIET", "1"},
        {"QUORLANE_CLOUD_CA", ca},
        {"QUORLANE_CLOUDPRINT_CA", ca},
        {"QUORLANE_CLOUDPRINT_URL", cloudPrint->url()},
        {"QUORLANE_DROPBOX_AUTH_URL", dropbox->signInPage().url("/oauth2/authorize")},
        {"QUORLANE_DROPBOX_API_URL", dropbox->url()},
        {"QUORLANE_DROPBOX_CONTENT_URL", dropbox->url()},
        {"QUORLANE_ONEDRIVE_AUTH_URL", onedrive->signInPage().url("/oauth20_authorize.srf")},
        {"QUORLANE_ONEDRIVE_TOKEN_URL", onedrive->url() + "/token"},
        {"QUORLANE_ONEDRIVE_API_URL", onedrive->url()},
    };
    std::optional<ScopedEnv> noSecretService;
    if (secretsInMemory) noSecretService.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    std::vector<std::unique_ptr<ScopedEnv>> googleSettings;
    for (const auto& [name, value] : google->settings()) {
      googleSettings.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    std::vector<std::string> command{binaryDir() + "/bin/quorlane", "--headless", "--script", file.string()};
    if (tablet) command.push_back("--tablet");
    ChildProcess app(command, output);
    auto status = app.wait(limit);
    log = readFile(output);
    return status;
  }

  // Each run keeps its secrets to itself; a test program with a keyring of
  // its own may keep them there instead, so that a later run finds them.
  bool secretsInMemory = true;
  // Runs in the tablet's layout.
  bool tablet = false;
  TestCertificates certificates;
  std::unique_ptr<FakeGoogle> google;
  std::unique_ptr<FakeDropbox> dropbox;
  std::unique_ptr<FakeOneDrive> onedrive;
  std::unique_ptr<FakeCloudPrintService> cloudPrint;
  TempDir folder{"cloud-run"};
};

}  // namespace quorlane::test
