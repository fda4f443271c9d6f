#pragma once
// The gallery row of the main menu: the image picker over the pictures
// folder, and the print job of the pictures picked, one page each in the
// order they were ticked. A cancelled picker prints nothing. The picker's
// "Albums" row leads to the album list of the photo library instead.

#include <filesystem>
#include <memory>
#include <vector>

namespace quorlane {

class CustomViewController;

class GalleryPicker {
 public:
  static constexpr const char* kAlbumsLabel = "gallery.albums";

  // Presents the picker over `from`; the album list opens as `from`'s detail.
  static void openGalleryController(CustomViewController& from);
  static void picker_didFinishPicking(const std::vector<std::filesystem::path>& results);
};

}  // namespace quorlane
