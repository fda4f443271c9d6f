#include "platform/kits/hp/DeviceDatabase.h"

#include <array>
#include <strings.h>

namespace quorlane::apdk {

namespace {

// Legal is the longest paper of the letter-class engines; the tabloid-class
// ones take A3, Ledger and B4 with room to spare.
constexpr float kLetterClassWidth = 8.5f, kLetterClassHeight = 14.0f;
constexpr float kTabloidClassWidth = 12.0f, kTabloidClassHeight = 18.0f;

constexpr DeviceRecord letterMono(const char* model, const char* keyword) {
  return {model, keyword, false, kLetterClassWidth, kLetterClassHeight};
}
constexpr DeviceRecord tabloidMono(const char* model, const char* keyword) {
  return {model, keyword, false, kTabloidClassWidth, kTabloidClassHeight};
}
constexpr DeviceRecord letterColor(const char* model, const char* keyword) {
  return {model, keyword, true, kLetterClassWidth, kLetterClassHeight};
}
constexpr DeviceRecord tabloidColor(const char* model, const char* keyword) {
  return {model, keyword, true, kTabloidClassWidth, kTabloidClassHeight};
}

constexpr std::array kDevices = {
    // The generic devices serve any printer that takes PCL 5 raster, so they
    // offer every paper a tabloid-class engine takes. Their model names stand
    // in stored driver strings and never change.
    tabloidMono("HP LaserJet", "HP LaserJet"),
    tabloidColor("HP Color LaserJet", "HP Color LaserJet"),
    letterMono("LJ1200", "HP LaserJet 1200"),
    letterMono("LJ2100", "HP LaserJet 2100"),
    letterMono("LJ4000", "HP LaserJet 4000"),
    letterMono("LJ4250", "HP LaserJet 4250"),
    tabloidMono("LJ5100", "HP LaserJet 5100"),
    tabloidMono("LJ9050", "HP LaserJet 9050"),
    letterMono("LJP2055", "HP LaserJet P2055"),
    letterMono("LJP3015", "HP LaserJet P3015"),
    letterMono("LJPro M402", "HP LaserJet Pro M402"),
    letterMono("LJEnterprise M506", "HP LaserJet Enterprise M506"),
    tabloidMono("LJEnterprise M712", "HP LaserJet Enterprise M712"),
    letterColor("Color LaserJet 4700", "HP Color LaserJet 4700"),
    tabloidColor("Color LaserJet 5550", "HP Color LaserJet 5550"),
    letterColor("Color LaserJet CP2025", "HP Color LaserJet CP2025"),
    letterColor("Color LaserJet CP4525", "HP Color LaserJet CP4525"),
    letterColor("Color LaserJet Pro M452", "HP Color LaserJet Pro M452"),
    letterColor("Color LaserJet Enterprise M553", "HP Color LaserJet Enterprise M553"),
    tabloidColor("Color LaserJet Enterprise M750", "HP Color LaserJet Enterprise M750"),
};

}  // namespace

std::optional<DeviceRecord> DeviceDatabase::find(const std::string& name) {
  for (const auto& device : kDevices) {
    if (strcasecmp(device.keyword, name.c_str()) == 0 || strcasecmp(device.model, name.c_str()) == 0) return device;
  }
  return std::nullopt;
}

}  // namespace quorlane::apdk
