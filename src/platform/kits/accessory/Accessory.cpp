/*
 * Reads accessory descriptions from the accessories folder and finds which are present. fromFile
 * parses one key=value file. connectedAccessories lists the folder's .accessory files in sorted
 * order, parses each one and keeps those whose device path exists. accessoryNamed searches that
 * list. Nothing is cached, so every call rereads the folder and sees files added or removed since
 * the last call. openSerialDevice opens a device in raw mode.
 */
#include "platform/kits/accessory/Accessory.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"

namespace quorlane::accessory {

namespace {
constexpr const char* kExtension = ".accessory";

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  // Only spaces, tabs and carriage returns are trimmed, so CRLF files still give clean values. An
  // all-blank text gives an empty string.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> commaSeparated(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  // Each pass moves past one comma, and empty items are dropped. "a, ,b," yields a and b: the
  // blank item and the one after the trailing comma are skipped.
  while (start <= text.size()) {
    auto end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    auto item = trimmed(text.substr(start, end - start));
    if (!item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}
}  // namespace

std::shared_ptr<Accessory> Accessory::fromFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  // An unreadable file gives no accessory and, unlike a missing device, no log line.
  if (!in) return nullptr;
  auto accessory = std::make_shared<Accessory>();
  accessory->name_ = file.stem().string();
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    // Lines without '=' are skipped. Only the first '=' splits a line, so values may contain '='.
    // Unknown keys are ignored, and a repeated key keeps its last value.
    if (equals == std::string::npos) continue;
    const auto key = trimmed(line.substr(0, equals));
    const auto value = trimmed(line.substr(equals + 1));
    if (key == "device") {
      accessory->device_ = value;
    } else if (key == "manufacturer") {
      accessory->manufacturer_ = value;
    } else if (key == "model") {
      accessory->modelNumber_ = value;
    } else if (key == "protocols") {
      accessory->protocolStrings_ = commaSeparated(value);
    }
  }
  if (accessory->device_.empty()) {
    QLOG_WARN("{} names no device", file.string());
    return nullptr;
  }
  return accessory;
}

bool Accessory::isConnected() const {
  std::error_code ignored;
  // An error such as denied permission counts as not connected instead of throwing.
  return std::filesystem::exists(device_, ignored);
}

std::filesystem::path AccessoryManager::folder() {
  // The folder is chosen in this order: QUORLANE_ACCESSORIES, then XDG_CONFIG_HOME, then
  // HOME/.config. "/" is used when HOME is unset.
  if (auto set = env::text(kFolderVariable)) return *set;
  if (auto config = env::text("XDG_CONFIG_HOME")) return std::filesystem::path(*config) / "quorlane" / "accessories";
  return std::filesystem::path(env::text("HOME", "/")) / ".config" / "quorlane" / "accessories";
}

std::vector<std::shared_ptr<Accessory>> AccessoryManager::connectedAccessories() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // A missing or unreadable folder ends the loop with no files, so the result is empty rather than
  // an error. An error partway through the listing keeps the files found so far.
  for (std::filesystem::directory_iterator it(folder(), error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == kExtension) files.push_back(it->path());
  }
  // Sorting the paths gives file-name order whatever order the directory lists its entries in.
  std::sort(files.begin(), files.end());
  std::vector<std::shared_ptr<Accessory>> accessories;
  for (const auto& file : files) {
    auto accessory = Accessory::fromFile(file);
    if (accessory && accessory->isConnected()) accessories.push_back(std::move(accessory));
  }
  return accessories;
}

std::shared_ptr<Accessory> AccessoryManager::accessoryNamed(const std::string& name) {
  // The first match in sorted order is returned. Names compare exactly, case included.
  for (auto& accessory : connectedAccessories()) {
    if (accessory->name() == name) return accessory;
  }
  return nullptr;
}

int openSerialDevice(const std::filesystem::path& device, bool nonBlocking) {
  // O_NOCTTY keeps a serial port from becoming the controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
  if (fd < 0) return -1;
  termios settings{};
  // When the device is not a terminal, tcgetattr fails and the descriptor is returned as it was
  // opened.
  if (::tcgetattr(fd, &settings) == 0) {
    // Printer commands are binary: a line feed must stay one byte.
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
  }
  return fd;
}

}  // namespace quorlane::accessory
