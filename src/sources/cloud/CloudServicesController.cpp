#include "sources/cloud/CloudServicesController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/cells/MainMenuCell.h"
#include "sources/cloud/BoxController.h"
#include "sources/cloud/DropboxController.h"
#include "sources/cloud/GoogleDriveController.h"
#include "sources/cloud/OneDriveController.h"
#include "sources/cloud/iCloudController.h"

namespace quorlane {

void CloudServicesController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  items_ = {"Google Drive", "Dropbox", "OneDrive", "iCloud Drive"};
  itemIcons_ = {"icon_gdrive", "icon_dropbox", "icon_skydrive", "icon_icloud"};
  setTitle("Cloud Services");
  auto& table = tableView();
  table->setBackgroundColor(ui::Color::rgb255(241, 243, 247));
  table->setAlwaysBounceVertical(false);
  table->setTableFooterView(ui::make<ui::View>());
}

int CloudServicesController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(items_.size()); }

std::optional<double> CloudServicesController::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return MainMenuCell::preferredHeight();
}

std::shared_ptr<ui::TableViewCell> CloudServicesController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier("Cell");
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
  size_t row = size_t(path.row);
  if (row >= items_.size()) return cell;
  cell->textLabel()->setText(items_[row]);
  cell->imageView()->setImage(ui::Image::imageNamed(itemIcons_[row]));
  return cell;
}

void CloudServicesController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  switch (path.row) {
    case 0: selectGoogleDrive(); break;
    case 1: selectDropbox(); break;
    case 2: selectOneDrive(); break;
    case 3: iCloudSelect(); break;
    default: break;
  }
  table.deselectRowAtIndexPath(path, true);
}

void CloudServicesController::selectGoogleDrive() { pushDetailController(std::make_shared<GoogleDriveController>()); }
void CloudServicesController::selectDropbox() { pushDetailController(std::make_shared<DropboxController>()); }
void CloudServicesController::selectOneDrive() { pushDetailController(std::make_shared<OneDriveController>()); }
void CloudServicesController::iCloudSelect() { pushDetailController(std::make_shared<iCloudController>()); }
void CloudServicesController::BoxSelect() { pushDetailController(std::make_shared<BoxController>()); }

}  // namespace quorlane
