// Runs this test program inside a private session bus with a fresh, unlocked
// keyring: before main, the program starts itself again under
// dbus-run-session, with gnome-keyring's secrets component on that bus, its
// own home and runtime folders and no display (a locked keyring would
// otherwise open a prompt window and wait).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSessionVariable = "QUORLANE_KEYRING_SESSION";

std::vector<std::string> ownArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  return args;
}

struct Relaunch {
  Relaunch() {
    if (std::getenv(kSessionVariable)) return;
    char folder[] = "/tmp/quorlane-keyring-XXXXXX";
    if (!mkdtemp(folder)) return;
    setenv(kSessionVariable, folder, 1);
    setenv("HOME", folder, 1);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (std::string(folder) + "/cache").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    std::vector<std::string> args = {
        "dbus-run-session", "--", "sh", "-c",
        "printf %s quorlane-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "
        "gdbus wait --session --timeout 10 org.freedesktop.secrets; exec \"$@\"",
        "x", std::filesystem::read_symlink("/proc/self/exe").string()};
    auto own = ownArguments();
    if (own.size() > 1) args.insert(args.end(), own.begin() + 1, own.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror("dbus-run-session");
    std::_Exit(1);
  }
};
Relaunch relaunch;

// Removes the session's folders when the tests are done.
class KeyringSession : public ::testing::Environment {
 public:
  void TearDown() override {
    if (const char* folder = std::getenv(kSessionVariable)) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
};
auto* const session = ::testing::AddGlobalTestEnvironment(new KeyringSession);

}  // namespace
