#include "sources/photos/GalleryPicker.h"

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/FilePickerController.h"
#include "platform/ui/NavigationController.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PhotoPageProvider.h"
#include "screens/controllers/CustomViewController.h"
#include "sources/photos/GalleryAlbumsController.h"
#include "sources/photos/ItemProviderPhotoCache.h"
#include "sources/photos/PhoneAlbumCache.h"

namespace quorlane {

namespace {
constexpr double kAlbumsRowHeight = 44;
}  // namespace

void GalleryPicker::openGalleryController(CustomViewController& from) {
  auto navigation = ui::FilePickerController::imagePicker(&GalleryPicker::picker_didFinishPicking);
  auto* picker = dynamic_cast<ui::FilePickerController*>(navigation->topViewController());
  if (picker) {
    auto& table = picker->tableView();
    auto albums = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect{0, 0, table->width(), kAlbumsRowHeight});
    albums->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
    albums->setTitle(localized(kAlbumsLabel), ui::controlstate::Normal);
    std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
    std::weak_ptr<ui::ViewController> weakFrom = from.shared();
    albums->addTarget(
        [weakNavigation, weakFrom](ui::Control&) {
          auto shown = weakNavigation.lock();
          if (!shown) return;
          // Nothing is picked: the picker goes without printing.
          shown->dismissViewControllerAnimated(true, [weakFrom] {
            auto menu = std::dynamic_pointer_cast<CustomViewController>(weakFrom.lock());
            // On the tablet the albums take the menu column, so that an
            // album's grid opens beside them.
            if (menu) {
              menu->pushSplitControllerWithMenu(
                  GalleryAlbumsController::initWithAlbumCache(std::make_shared<PhoneAlbumCache>()));
            }
          });
        },
        ui::controlevent::TouchUpInside);
    table->setTableHeaderView(albums);
  }
  from.presentViewController(navigation, true);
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
