#pragma once
// A paired Bluetooth serial printer, known to this machine as a device file
// (such as /dev/rfcomm0). Each one is described by a file NAME.accessory in
// the accessories folder, with one "key=value" per line:
//   device=/dev/rfcomm0
//   manufacturer=Able Systems Ltd
//   model=AP1300
//   protocols=com.able-systems.www
// An accessory counts as connected while its device file exists.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::accessory {

class Accessory {
 public:
  // Reads one description; none, with a log line, when it names no device.
  static std::shared_ptr<Accessory> fromFile(const std::filesystem::path& file);

  // The description's file name without ".accessory".
  const std::string& name() const { return name_; }
  const std::string& manufacturer() const { return manufacturer_; }
  const std::string& modelNumber() const { return modelNumber_; }
  const std::vector<std::string>& protocolStrings() const { return protocolStrings_; }
  const std::filesystem::path& device() const { return device_; }
  bool isConnected() const;

 private:
  std::string name_;
  std::string manufacturer_;
  std::string modelNumber_;
  std::vector<std::string> protocolStrings_;
  std::filesystem::path device_;
};

class AccessoryManager {
 public:
  static constexpr const char* kFolderVariable = "QUORLANE_ACCESSORIES";
  // QUORLANE_ACCESSORIES, else "quorlane/accessories" in the user's
  // configuration folder.
  static std::filesystem::path folder();
  // The described accessories whose device is present, by file name.
  static std::vector<std::shared_ptr<Accessory>> connectedAccessories();
  // The connected accessory of that name, or none.
  static std::shared_ptr<Accessory> accessoryNamed(const std::string& name);
};

// Opens a serial device for reading and writing in raw mode (no echo, no
// line-ending translation), non-blocking when asked; -1 with errno on
// failure. The descriptor is closed on exec.
int openSerialDevice(const std::filesystem::path& device, bool nonBlocking);

}  // namespace quorlane::accessory
