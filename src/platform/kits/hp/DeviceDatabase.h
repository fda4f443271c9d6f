#pragma once
// The printers the kit drives. Every one takes PCL 5 raster at 300 and 600
// dpi; they differ in colour and in the largest paper their path takes.

#include <optional>
#include <string>

namespace quorlane::apdk {

struct DeviceRecord {
  const char* model;    // the name the kit reports once the device is selected
  const char* keyword;  // the name callers select it by
  bool color;
  float maxWidth;  // inches, largest paper the device takes
  float maxHeight;
};

class DeviceDatabase {
 public:
  // The device whose keyword or model name equals `name`, ignoring case.
  static std::optional<DeviceRecord> find(const std::string& name);

  // Smallest paper every device feeds, in inches.
  static constexpr float kMinWidth = 3.0f;
  static constexpr float kMinHeight = 5.0f;
};

}  // namespace quorlane::apdk
