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

  // A thumbnail of at most `edgePoints` at the screen's scale; null when the
  // file is missing or no image.
  static gfx::Image create(const std::filesystem::path& path, double edgePoints);
};

}  // namespace quorlane
