#pragma once
// One print session of the kit: the device, the paper, the print mode and the
// tray a job will use. Select a device by name first; the other choices are
// checked against it.

#include <cstdint>
#include <optional>

#include "platform/kits/hp/Codes.h"
#include "platform/kits/hp/DeviceDatabase.h"
#include "platform/kits/hp/PaperTable.h"

namespace quorlane::apdk {

class SystemServices;

class PrintContext {
 public:
  // `inputPixelsPerRow` is the width of the rows the job will be given; the
  // rows cover the paper's full width.
  PrintContext(SystemServices& services, uint32_t inputPixelsPerRow, PaperSize paper = kLetter,
               Quality quality = kQualityNormal, MediaType media = kMediaPlain, ColorMode color = kColorRgb,
               bool deviceText = false);
  PrintContext(const PrintContext&) = delete;
  PrintContext& operator=(const PrintContext&) = delete;

  DriverError constructorStatus() const { return constructorStatus_; }

  // By the device's keyword or by its model name.
  DriverError selectDevice(const char* name);
  // The selected device's model name; empty before a device is selected.
  const char* printerModel() const;

  // kIllegalPaperSize when the selected device cannot take the paper. Lasers
  // print as far as their hardware margins whatever `fullBleed` says.
  DriverError setPaperSize(PaperSize paper, bool fullBleed);
  // Size of the custom paper, in inches.
  DriverError setCustomSize(float width, float height);
  // Size of the current paper in inches; 0 for a custom paper without a size.
  float physicalPageWidth() const;
  float physicalPageHeight() const;

  DriverError printModeSettings(Quality& quality, MediaType& media, ColorMode& color, bool& deviceText) const;
  // Colour on a monochrome device selects grey and answers kColorNotAvailable.
  DriverError selectPrintMode(Quality quality, MediaType media, ColorMode color, bool deviceText);
  DriverError setMediaSource(MediaSource source);

  SystemServices& services() const { return services_; }
  uint32_t inputPixelsPerRow() const { return inputPixelsPerRow_; }
  const std::optional<DeviceRecord>& device() const { return device_; }
  const PaperRecord& paper() const { return paper_; }
  Quality quality() const { return quality_; }
  ColorMode colorMode() const { return color_; }
  MediaSource mediaSource() const { return source_; }
  // Whether the device feeds a paper of this size, in inches.
  bool fits(float width, float height) const;

 private:
  SystemServices& services_;
  uint32_t inputPixelsPerRow_;
  DriverError constructorStatus_ = kNoError;
  std::optional<DeviceRecord> device_;
  PaperRecord paper_;
  float customWidth_ = 0;
  float customHeight_ = 0;
  Quality quality_ = kQualityNormal;
  MediaType media_ = kMediaPlain;
  ColorMode color_ = kColorRgb;
  bool deviceText_ = false;
  MediaSource source_ = kSourceAuto;

  static bool validMode(Quality quality, MediaType media, ColorMode color);
};

}  // namespace quorlane::apdk
