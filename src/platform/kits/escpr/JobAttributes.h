#pragma once
// One job's settings, as the host hands them to the kit before the job
// starts. A zeroed record is the kit's default for every member.

#include <cstdint>
#include <functional>
#include <span>

namespace quorlane::escpr {

struct JobAttributes {
  // Receives every printer-language byte of the job, in order.
  std::function<void(std::span<const uint8_t>)> output;
  uint8_t inputResolution = 0;  // kResolution300, 360 or 720
  int32_t mediaSizeId = 0;      // a row of the paper-size tables
  int32_t mediaTypeId = 0;      // a row of the media-type table
  int32_t layout = 0;           // kLayoutBordered or kLayoutBorderless
  int32_t quality = 0;          // kQualityDraft, Normal or High
  int32_t paperSource = 0;
  uint8_t monochrome = 0;       // 1: black ink only
  int8_t brightness = 0;        // -50..50
  int8_t contrast = 0;
  int8_t saturation = 0;
  uint8_t colorPlane = 0;       // 1: full-colour RGB rows
  int32_t printDirection = 0;   // kDirection...
};

}  // namespace quorlane::escpr
