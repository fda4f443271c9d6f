/*
 * Keeps the session's choices and checks each one as it is made. Once a device is selected it
 * limits papers, sizes and colour; before that, fits passes every size and setPaperSize only
 * checks that the code is known. Job reads these settings when it is built.
 */
#include "platform/kits/hp/PrintContext.h"

#include "platform/kits/hp/SystemServices.h"

namespace quorlane::apdk {

PrintContext::PrintContext(SystemServices& services, uint32_t inputPixelsPerRow, PaperSize paper, Quality quality,
                           MediaType media, ColorMode color, bool deviceText)
    : services_(services), inputPixelsPerRow_(inputPixelsPerRow), paper_(*PaperTable::find(kLetter)) {
  // A failed constructor leaves Letter and the default mode in place.
  if (services.constructorStatus() > 0) {
    constructorStatus_ = kSystemError;
    return;
  }
  const auto requested = PaperTable::find(paper);
  if (!requested || !validMode(quality, media, color)) {
    constructorStatus_ = kBadArgument;
    return;
  }
  paper_ = *requested;
  quality_ = quality;
  media_ = media;
  color_ = color;
  deviceText_ = deviceText;
}

DriverError PrintContext::selectDevice(const char* name) {
  // A null name is treated like an unknown device.
  const auto device = name ? DeviceDatabase::find(name) : std::nullopt;
  if (!device) return kUnsupportedPrinter;
  device_ = device;
  // A monochrome device can only print grey, so an earlier colour choice is replaced.
  if (!device_->color) color_ = kColorGrey;
  return kNoError;
}

const char* PrintContext::printerModel() const { return device_ ? device_->model : ""; }

bool PrintContext::fits(float width, float height) const {
  // Without a device every size passes; PageGeometry::compute checks the size again through fits
  // once a job is built.
  if (!device_) return true;
  return width >= DeviceDatabase::kMinWidth && height >= DeviceDatabase::kMinHeight && width <= device_->maxWidth &&
         height <= device_->maxHeight;
}

DriverError PrintContext::setPaperSize(PaperSize paper, bool /*fullBleed*/) {
  const auto record = PaperTable::find(paper);
  if (!record) return kBadArgument;
  // The custom paper has no size yet; setCustomSize checks the one it gets.
  const bool sized = record->code != kCustomSize;
  // Media that cannot feed, such as discs, are refused only once a device is selected.
  if (device_ && (!record->sheetMedia || (sized && !fits(record->width, record->height)))) return kIllegalPaperSize;
  paper_ = *record;
  return kNoError;
}

DriverError PrintContext::setCustomSize(float width, float height) {
  // The negated comparison also refuses NaN sizes.
  if (!(width > 0 && height > 0)) return kBadArgument;
  if (!fits(width, height)) return kIllegalPaperSize;
  customWidth_ = width;
  customHeight_ = height;
  return kNoError;
}

float PrintContext::physicalPageWidth() const { return paper_.code == kCustomSize ? customWidth_ : paper_.width; }

float PrintContext::physicalPageHeight() const { return paper_.code == kCustomSize ? customHeight_ : paper_.height; }

DriverError PrintContext::printModeSettings(Quality& quality, MediaType& media, ColorMode& color,
                                            bool& deviceText) const {
  quality = quality_;
  media = media_;
  color = color_;
  deviceText = deviceText_;
  return kNoError;
}

DriverError PrintContext::selectPrintMode(Quality quality, MediaType media, ColorMode color, bool deviceText) {
  if (!validMode(quality, media, color)) return kBadArgument;
  quality_ = quality;
  media_ = media;
  deviceText_ = deviceText;
  // Quality, media and text settings are kept even when colour falls back to grey.
  if (color == kColorRgb && device_ && !device_->color) {
    color_ = kColorGrey;
    return kColorNotAvailable;
  }
  color_ = color;
  return kNoError;
}

DriverError PrintContext::setMediaSource(MediaSource source) {
  switch (source) {
    case kSourceUpper:
    case kSourceManual:
    case kSourceEnvelope:
    case kSourceLower:
    case kSourceLargeCapacity:
    case kSourceAuto:
      source_ = source;
      return kNoError;
    default:  // photo and disc trays belong to inkjets
      return kBadArgument;
  }
}

bool PrintContext::validMode(Quality quality, MediaType media, ColorMode color) {
  // The quality test relies on the enum order from kQualityNormal to kQualityFast; only plain
  // media passes.
  return quality >= kQualityNormal && quality <= kQualityFast && media == kMediaPlain &&
         (color == kColorGrey || color == kColorRgb);
}

}  // namespace quorlane::apdk
