#include "sources/photos/FileThumbnail.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Device.h"
#include "screens/containers/DeviceTraits.h"

namespace quorlane {

double FileThumbnail::gridEdge() { return DeviceTraits::isTablet() ? 130 : 85; }

int FileThumbnail::pixelSize(double edgePoints) { return int(ui::Device::current().screenScale() * edgePoints); }

gfx::Image FileThumbnail::create(const std::filesystem::path& path, int maxPixels) {
  std::string error;
  gfx::Image image = gfx::ImageDecoder::loadThumbnail(path, maxPixels, &error);
  if (!image) QLOG_INFO("No thumbnail for {}: {}", path.filename().string(), error);
  return image;
}

}  // namespace quorlane
