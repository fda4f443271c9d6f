#include "platform/kits/hp/PageGeometry.h"

#include <cmath>

#include "platform/kits/hp/PrintContext.h"

namespace quorlane::apdk {

namespace {

constexpr int kLowResolution = 300;
constexpr int kHighResolution = 600;
// Rows rendered within this share of a print resolution are taken as they
// are: page sizes in whole pixels never match the paper exactly.
constexpr double kResolutionTolerance = 0.01;

bool isDraft(Quality quality) {
  return quality == kQualityDraft || quality == kQualityFastDraft || quality == kQualityFast;
}

bool isFine(Quality quality) { return quality == kQualityBest || quality == kQualityHighresPhoto; }

}  // namespace

DriverError PageGeometry::compute(const PrintContext& context, PageGeometry& geometry) {
  const double width = context.physicalPageWidth();
  const double height = context.physicalPageHeight();
  if (!(width > 0 && height > 0) || !context.fits(static_cast<float>(width), static_cast<float>(height))) {
    return kBadPaperSize;
  }
  if (context.inputPixelsPerRow() == 0) return kBadArgument;

  PageGeometry g;
  g.inputWidth = context.inputPixelsPerRow();
  const double inputResolution = g.inputWidth / width;
  // The quality chosen decides where it says something; otherwise the rows
  // print at the resolution nearest their own.
  const bool high = isFine(context.quality()) ||
                    (!isDraft(context.quality()) && inputResolution >= (kLowResolution + kHighResolution) / 2.0);
  g.resolution = high ? kHighResolution : kLowResolution;
  g.scaled = std::abs(inputResolution - g.resolution) > g.resolution * kResolutionTolerance;
  g.outputWidth = g.scaled ? static_cast<uint32_t>(std::lround(width * g.resolution)) : g.inputWidth;
  g.rasterHeight = static_cast<uint32_t>(std::lround(height * g.resolution));
  const double offsetInches = context.paper().metric ? 6.0 / 25.4 : 0.25;
  g.logicalOffset = static_cast<uint32_t>(std::lround(offsetInches * g.resolution));
  if (g.outputWidth <= 2 * g.logicalOffset) return kBadPaperSize;
  g.logicalWidth = g.outputWidth - 2 * g.logicalOffset;
  geometry = g;
  return kNoError;
}

}  // namespace quorlane::apdk
