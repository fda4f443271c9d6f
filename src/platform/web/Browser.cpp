/*
 * Starts and owns a headless Chromium process, drives it over the DevTools protocol through two
 * pipes, and gives it a throwaway profile folder. One shared instance is kept: shared relaunches
 * it when the old process has died, and shutdown drops it. Pages are opened as targets, each with
 * its own flattened session, and closed by target id. Destroying a Browser closes the pipe, waits
 * briefly, kills the process if needed and removes the profile folder.
 */
#include "platform/web/Browser.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ScratchFolder.h"
#include "platform/web/FileDownload.h"

namespace quorlane::web {
namespace {

// Used unless the QUORLANE_CHROMIUM environment variable names another executable.
constexpr const char* kDefaultExecutable = "/usr/lib/chromium/chromium-headless-shell";

// Services of the engine that would talk to outside servers on their own.
constexpr const char* kDisabledFeatures =
    "--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,"
    "InterestFeedContentSuggestions,AutofillServerCommunication,CertificateTransparencyComponentUpdater,"
    "SafeBrowsing,NetworkTimeServiceQuerying";

// Holds the one shared instance in a function-local static; shared and shutdown are its only
// users.
std::shared_ptr<Browser>& current() {
  static std::shared_ptr<Browser> browser;
  return browser;
}

// The engine's profile folders: "quorlane-web-XXXXXX" in the system's temporary folder.
constexpr const char* kEngineProfilePrefix = "quorlane-web";

}  // namespace

std::filesystem::path Browser::executablePath() {
  return env::text("QUORLANE_CHROMIUM", kDefaultExecutable);
}

void Browser::removeLeftovers() {
  // Removes profile folders and partial downloads left behind by earlier runs, logging each count
  // only when it is not zero.
  if (size_t removed = ScratchFolder::removeLeftovers(kEngineProfilePrefix)) {
    QLOG_INFO("removed {} web engine profiles of ended runs", removed);
  }
  if (size_t removed = ScratchFolder::removeLeftovers(FileDownload::kFolderPrefix)) {
    QLOG_INFO("removed {} files that ended runs were receiving", removed);
  }
}

std::shared_ptr<Browser> Browser::shared(std::string* error) {
  auto& browser = current();
  // A dead engine is dropped and relaunched. Callers get a running engine, or null with *error
  // set.
  if (browser && !browser->alive()) browser.reset();
  if (!browser) browser = launch(error);
  return browser;
}

void Browser::shutdown() { current().reset(); }

std::shared_ptr<Browser> Browser::launch(std::string* error) {
  std::string profileError;
  // Each launch gets a fresh profile folder of its own.
  auto profile = ScratchFolder::make(kEngineProfilePrefix, &profileError);
  if (!profile) {
    if (error) *error = "cannot make the web engine's profile folder: " + profileError;
    return nullptr;
  }
  // The engine reads commands on descriptor 3 and writes on descriptor 4.
  int toBrowser[2];
  int fromBrowser[2];
  // O_CLOEXEC keeps the pipe ends from leaking into other children; only the two ends listed in
  // options.descriptors are handed to the engine.
  if (::pipe2(toBrowser, O_CLOEXEC) != 0) {
    if (error) *error = "cannot make the web engine's pipe";
    return nullptr;
  }
  // If the second pipe fails, the first one is closed so none of its descriptors leak.
  if (::pipe2(fromBrowser, O_CLOEXEC) != 0) {
    ::close(toBrowser[0]);
    ::close(toBrowser[1]);
    if (error) *error = "cannot make the web engine's pipe";
    return nullptr;
  }
  HelperProcess::Options options;
  options.argv = {executablePath().string(),
                  "--remote-debugging-pipe",
                  "--user-data-dir=" + profile->path().string(),
                  "--no-first-run",
                  "--no-default-browser-check",
                  "--disable-gpu",
                  "--hide-scrollbars",
                  "--mute-audio",
                  "--disable-background-networking",
                  "--disable-component-update",
                  "--disable-sync",
                  "--disable-breakpad",
                  "--disable-domain-reliability",
                  "--disable-client-side-phishing-detection",
                  "--disable-default-apps",
                  "--disable-extensions",
                  "--no-pings",
                  "--metrics-recording-only",
                  // A page's window.open and target=_blank get no page of
                  // their own: one nobody shows would run and fetch unseen.
                  "--block-new-web-contents",
                  kDisabledFeatures,
                  "about:blank"};
  // The engine refuses to run its sandbox as root.
  if (::geteuid() == 0) options.argv.insert(options.argv.begin() + 1, "--no-sandbox");
  // toBrowser[0] becomes the engine's descriptor 3, which it reads commands from. fromBrowser[1]
  // becomes its descriptor 4, which it writes replies to.
  options.descriptors = {{3, toBrowser[0]}, {4, fromBrowser[1]}};
  std::string startError;
  auto process = HelperProcess::start(options, &startError);
  ::close(toBrowser[0]);
  ::close(fromBrowser[1]);
  // The child's ends were closed above whether or not it started. On failure the parent's ends are
  // closed too.
  if (!process) {
    ::close(toBrowser[1]);
    ::close(fromBrowser[0]);
    QLOG_ERROR("web engine: {}", startError);
    if (error) *error = "The web engine cannot be started (" + startError + ")";
    return nullptr;
  }
  // The connection gets the parent's write end and read end.
  auto connection = std::make_unique<DevToolsConnection>(toBrowser[1], fromBrowser[0]);
  std::shared_ptr<Browser> browser(new Browser(std::move(*process), std::move(connection), std::move(profile)));
  // The version call checks that the engine answers on the pipe. If it does not, returning null
  // destroys the Browser, and its destructor stops the process and removes the profile.
  auto version = browser->connection().call("Browser.getVersion");
  if (!version.ok()) {
    QLOG_ERROR("web engine did not start: {}", *version.error);
    if (error) *error = "The web engine cannot be started (" + *version.error + ")";
    return nullptr;
  }
  // The reply's product field names the engine; it is empty when the field is absent.
  QLOG_INFO("web engine {} started", version.result.value("product", std::string()));
  return browser;
}

Browser::Browser(HelperProcess process, std::unique_ptr<DevToolsConnection> connection,
                 std::unique_ptr<ScratchFolder> profile)
    : process_(std::move(process)), connection_(std::move(connection)), profile_(std::move(profile)) {}

Browser::~Browser() {
  // Closing the pipe asks the engine to quit; the process group goes anyway.
  connection_.reset();
  // Gives the engine up to 500 ms to quit on its own before killing it.
  if (!process_.wait(std::chrono::milliseconds(500))) process_.kill();
  // The engine's helper processes may write into the profile until their
  // kill lands; try again until the folder is gone.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::error_code error;
    // Up to 50 tries 20 ms apart, about a second in all. The error_code overloads keep a failure
    // from throwing out of the destructor.
    std::filesystem::remove_all(profile_->path(), error);
    if (!error && !std::filesystem::exists(profile_->path(), error)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  QLOG_WARN("could not remove the web engine's profile {}", profile_->path().string());
}

std::optional<BrowserPage> Browser::openPage(std::string* error) {
  // Creates a blank page target, then attaches to it. With flatten, the session runs over this
  // same connection and is addressed by its session id.
  auto created = connection_->call("Target.createTarget", {{"url", "about:blank"}});
  if (!created.ok()) {
    if (error) *error = *created.error;
    return std::nullopt;
  }
  BrowserPage page;
  page.targetId = created.result.value("targetId", std::string());
  auto attached = connection_->call("Target.attachToTarget", {{"targetId", page.targetId}, {"flatten", true}});
  if (!attached.ok()) {
    if (error) *error = *attached.error;
    return std::nullopt;
  }
  page.sessionId = attached.result.value("sessionId", std::string());
  return page;
}

void Browser::closePage(const BrowserPage& page) {
  // Does nothing once the engine has died.
  if (!alive()) return;
  // The session's handler and filter are cleared first, so events from the closing page reach
  // nobody.
  connection_->setEventHandler(page.sessionId, nullptr);
  connection_->setEventFilter(page.sessionId, nullptr);
  // The close is sent, and no reply is read.
  connection_->send("Target.closeTarget", {{"targetId", page.targetId}});
}

}  // namespace quorlane::web
