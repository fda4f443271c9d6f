#include "sources/photos/GalleryPicker.h"

#include "app/Globals.h"
#include "platform/ui/FilePickerController.h"
#include "platform/ui/NavigationController.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PhotoPageProvider.h"
#include "sources/photos/ItemProviderPhotoCache.h"

namespace quorlane {

void GalleryPicker::openGalleryController(ui::ViewController& from) {
  from.presentViewController(ui::FilePickerController::imagePicker(&GalleryPicker::picker_didFinishPicking), true);
}

void GalleryPicker::picker_didFinishPicking(const std::vector<std::filesystem::path>& results) {
  if (results.empty()) return;
  auto provider = std::make_shared<PhotoPageProvider>(std::make_shared<ItemProviderPhotoCache>(results));
  provider->setContentSubType(std::string("images"));
  auto manager = globals().printManager;
  if (!manager) return;
  manager->setPageProvider(provider);
  manager->print();
}

}  // namespace quorlane
