#pragma once
// The gallery row of the main menu: the image picker over the pictures
// folder, and the print job of the pictures picked, one page each in the
// order they were ticked. A cancelled picker prints nothing.

#include <filesystem>
#include <memory>
#include <vector>

namespace quorlane {

namespace ui {
class ViewController;
}

class GalleryPicker {
 public:
  // Presents the picker over `from`.
  static void openGalleryController(ui::ViewController& from);
  static void picker_didFinishPicking(const std::vector<std::filesystem::path>& results);
};

}  // namespace quorlane
