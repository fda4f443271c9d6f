#include "printing/model/HXProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Locale.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

// Photo dimensions are stored as whole tenths of a millimetre, cut toward zero.
int32_t truncated(double length) {
  if (std::isnan(length)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  return int32_t(std::clamp(std::trunc(length), kMin, kMax));
}

}  // namespace

void HXProfile::resetFromPrinter(const HXPrinter& printer) {
  paper_.reset();
  const auto defaultId = printer.defaultPaperId();
  for (const auto& candidate : printer.papers()) {
    if (defaultId && candidate->serverId() == defaultId) {
      paper_ = candidate;
      break;
    }
  }
  // A printer that names no default gets one of its own papers, never a
  // size it does not list: the locale's paper where it has it, else its
  // first (a roll printer's shortest roll).
  if (!paper_ && !printer.papers().empty()) {
    const Size local = localeDefaultPaperSize();
    for (const auto& candidate : printer.papers()) {
      if (std::abs(candidate->width() - local.width) <= 10 && std::abs(candidate->height() - local.height) <= 10) {
        paper_ = candidate;
        break;
      }
    }
    if (!paper_) paper_ = printer.papers().front();
  }
  bin_.reset();
  if (!printer.hasLandscape()) landscape_ = false;
  if (color_ != 0 && !printer.hasColor()) color_ = 0;
  quality_.reset();
}

namespace {
bool localeUsesLetter() { return currentLocaleIdentifier(LocaleCategory::Paper) == "en_US"; }
}  // namespace

HXProfile::Size HXProfile::localeDefaultPaperSize() { return localeUsesLetter() ? defaultPaperSize() : Size{2100, 2970}; }

std::string HXProfile::localeDefaultPaperName() { return localeUsesLetter() ? "Letter" : "A4"; }

HXProfile::Size HXProfile::getPaperSize() const {
  if (!paper_) return defaultPaperSize();
  if (paper_->custom()) return {double(customWidth_), double(customHeight_)};
  return {double(paper_->width()), double(paper_->height())};
}

void HXProfile::encodeWithCoder(KeyedArchiver& coder) const {
  if (paper_) coder.encodeObject("paper", paper_);
  if (bin_) coder.encodeObject("bin", bin_);
  coder.encodeBool("landscape", landscape_);
  coder.encodeInt("color", color_);
  coder.encodeInt("margin", margin_);
  coder.encodeInt("copies", copies_);
  coder.encodeInt("fontSize", fontSize_);
  coder.encodeInt("photoSize.width", truncated(photoSize_.width));
  coder.encodeInt("photoSize.height", truncated(photoSize_.height));
  coder.encodeInt("customWidth", customWidth_);
  coder.encodeInt("customHeight", customHeight_);
  if (quality_) coder.encodeString("quality", quality_);
  coder.encodeDouble("webZoom", webZoom_);
  if (driver_) coder.encodeString("driver", driver_);
  coder.encodeBool("encryptIfPossible", encryptIfPossible_);
}

// Missing keys read as 0 or NO, not as the defaults of a new profile; only a
// copy count of 0 would make no sense and reads as 1.
void HXProfile::initWithCoder(KeyedUnarchiver& coder) {
  paper_ = coder.decodeObject<HXPaper>("paper");
  bin_ = coder.decodeObject<HXBin>("bin");
  landscape_ = coder.decodeBool("landscape").value_or(false);
  color_ = int32_t(coder.decodeInt("color").value_or(0));
  margin_ = coder.decodeInt32("margin").value_or(0);
  copies_ = coder.decodeInt32("copies").value_or(0);
  if (copies_ == 0) copies_ = 1;
  fontSize_ = coder.decodeInt32("fontSize").value_or(0);
  photoSize_ = {double(coder.decodeInt32("photoSize.width").value_or(0)),
                double(coder.decodeInt32("photoSize.height").value_or(0))};
  customWidth_ = coder.decodeInt32("customWidth").value_or(0);
  customHeight_ = coder.decodeInt32("customHeight").value_or(0);
  quality_ = coder.decodeString("quality");
  webZoom_ = float(coder.decodeDouble("webZoom").value_or(0));
  driver_ = coder.decodeString("driver");
  encryptIfPossible_ = coder.decodeBool("encryptIfPossible").value_or(false);
}

}  // namespace quorlane
