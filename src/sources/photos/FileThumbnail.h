#pragma once
// Thumbnails of image files for the photo screens: decoded at reduced size
// on the worker pool (never the whole photo), standing upright, sized in
// points of the screen.

#include <filesystem>

#include "platform/graphics/Image.h"

namespace quorlane {

class FileThumbnail {
 public:
  // The preview edge of the photo grid: its row height.
  static double gridEdge();
  // The picture of an album row and of a photo-library photo.
  static constexpr double kLibraryEdge = 200;

  // Pixels of an edge of `edgePoints` on this screen. Main thread.
  static int pixelSize(double edgePoints);
  // A thumbnail of at most `maxPixels` along its longer edge; null when the
  // file is missing or no image. Any thread.
  static gfx::Image create(const std::filesystem::path& path, int maxPixels);
};

}  // namespace quorlane
