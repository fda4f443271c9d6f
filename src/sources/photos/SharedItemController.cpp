#include "sources/photos/SharedItemController.h"

#include <algorithm>

#include "core/DocumentOpener.h"
#include "core/Globals.h"
#include "core/util/DirectoryManager.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/TextPageProvider.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/Palette.h"
#include "screens/views/TopBar.h"
#include "sources/photos/GalleryImagesController.h"
#include "sources/photos/SharedImageThumbnailCache.h"

namespace quorlane {

std::filesystem::path SharedItemController::shareDirectoryPath() { return DirectoryManager::shareDirectoryPath(); }

std::string SharedItemController::nameForImage(const std::string& name) {
  const std::string extension = uttype::lowerExtension(name);
  switch (uttype::documentKind(extension)) {
    case uttype::DocumentKind::PlainText: return "print_source_icon_txt";
    case uttype::DocumentKind::Image: return "print_source_icon_gallery";
    case uttype::DocumentKind::PDF: return "print_source_icon_pdf";
    default: return extension.empty() ? "print_source_icon_pdf" : "print_source_icon";
  }
}

void SharedItemController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  sharedItems_.clear();
  setTitle("Shared items");
  auto& table = tableView();
  table->setBackgroundColor(Palette::background());
  table->setBounces(false);
  table->setTableFooterView(ui::make<ui::View>());
  std::weak_ptr<SharedItemController> weak = std::static_pointer_cast<SharedItemController>(shared());

  // A desktop has no swipe: the Edit button shows the rows' delete controls.
  // The bar's button at the right end serves as the Edit button here.
  auto bar = TopBar::topBarWithSuperview(*view());
  editButton_ = bar->printButton();
  editButton_->setTitle(localized("button.edit"), ui::controlstate::Normal);
  editButton_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->editButton_Touched();
      },
      ui::controlevent::TouchUpInside);
  table->setFrame({0, bar->bottom(), view()->width(), view()->height() - bar->height()});
  foregroundObserver_ = NotificationCenter::defaultCenter().addObserver(
      ui::Application::DidBecomeActiveNotification, nullptr, [weak](const Notification&) {
        if (auto self = weak.lock()) self->updateFiles();
      });
  // Listed at once too: a screen shown in the tablet's column is not told
  // that it appears.
  updateFiles();
}

void SharedItemController::editButton_Touched() {
  auto& table = tableView();
  const bool editing = !table->isEditing();
  table->setEditing(editing, true);
  editButton_->setTitle(localized(editing ? "button.done" : "button.edit"), ui::controlstate::Normal);
}

void SharedItemController::viewWillAppear(bool animated) {
  CustomTableViewController::viewWillAppear(animated);
  updateFiles();
}

void SharedItemController::updateFiles() {
  sharedItems_.clear();
  loadSharedItems();
}

void SharedItemController::loadSharedItems() {
  std::error_code error;
  for (std::filesystem::directory_iterator it(shareDirectoryPath(), error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (!name.starts_with(".")) sharedItems_.push_back(std::move(name));
  }
  if (error) {
    QLOG_WARN("Shared items not listed: {}", error.message());
    sharedItems_.clear();
  }
  std::sort(sharedItems_.begin(), sharedItems_.end());
  if (isViewLoaded()) tableView()->reloadData();
}

int SharedItemController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(sharedItems_.size()); }

std::optional<double> SharedItemController::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return 44;
}

std::shared_ptr<ui::TableViewCell> SharedItemController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier("sharedItemCell");
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "sharedItemCell");
  const std::string& name = sharedItems_[size_t(path.row)];
  const bool album = name == kImageAlbum;
  cell->textLabel()->setText(album ? localized("gallery.title") : name);
  cell->imageView()->setImage(ui::Image::imageNamed(album ? "icon_image" : nameForImage(name)));
  return cell;
}

bool SharedItemController::tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return true; }

void SharedItemController::printProvider(const std::shared_ptr<PageProvider>& provider) {
  auto manager = globals().printManager;
  if (!manager) return;
  manager->setPageProvider(provider);
  manager->print();
}

void SharedItemController::openTextProviderWithFilePath(const std::filesystem::path& path) {
  std::string reason;
  auto text = TextPageProvider::readFile(path, reason);
  if (!text) {
    Utils::alertError("Cannot read " + path.filename().string() + "\n" + reason);
    return;
  }
  auto provider = std::make_shared<TextPageProvider>();
  provider->setStrings(TextPageProvider::paragraphsOf(*text));
  printProvider(provider);
}

void SharedItemController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  if (size_t(path.row) >= sharedItems_.size()) return;
  const std::filesystem::path file = shareDirectoryPath() / sharedItems_[size_t(path.row)];
  const std::string extension = uttype::lowerExtension(file);
  if (extension == "imgprint") {
    auto grid = GalleryImagesController::initWithCache(std::make_shared<SharedImageThumbnailCache>());
    grid->setTitle("Shared images");
    grid->setContentSubType(std::string("images"));
    albumGrid_ = grid;
    // The phone's navigation, or the tablet's detail column.
    pushDetailController(grid);
    return;
  }
  const auto kind = uttype::documentKind(extension);
  if (kind == uttype::DocumentKind::PlainText) {
    openTextProviderWithFilePath(file);
    return;
  }
  // Pictures, office documents, pages and whatever else was shared open as
  // the same file opened with the program does; a file without extension is
  // most likely a PDF saved without one.
  if (kind != uttype::DocumentKind::PDF && !extension.empty()) {
    if (auto opener = DocumentOpener::shared()) {
      opener->openFile(file);
    } else {
      QLOG_WARN("{} not opened: nothing opens documents", file.string());
    }
    return;
  }
  auto manager = globals().printManager;
  if (!manager) return;
  auto provider = std::make_shared<PDFPageProvider>(file);
  provider->setDeleteFileOnClose(false);
  provider->setContentSubType(std::string(MSFilesToPDF::kSubType));
  // A file that is no readable PDF is refused by name, not shown as an
  // empty preview. A document opened while it is read takes its place.
  manager->printWhenOpen(provider, manager->beginOpening(), [file](const std::string& problem) {
    QLOG_ERROR("cannot open {}: {}", file.string(), problem);
    std::string title = localized("document.cannot-open");
    if (size_t at = title.find("%@"); at != std::string::npos) title.replace(at, 2, file.filename().string());
    Utils::alertError(title + "\n" + PDFPageProvider::problemText(problem));
  });
}

void SharedItemController::closeAlbumGrid() {
  // On the tablet the grid stands beside the list: it goes with its album.
  auto grid = albumGrid_.lock();
  auto split = hxSplitViewController();
  if (!grid || !split || split->detailController() != grid) return;
  auto blank = std::make_shared<ui::ViewController>();
  blank->view()->setBackgroundColor(ui::Color::whiteColor());
  split->setDetailController(blank);
}

void SharedItemController::tableView_commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                        const ui::IndexPath& path) {
  if (style != ui::TableViewCellEditingStyle::Delete || size_t(path.row) >= sharedItems_.size()) return;
  const std::string name = sharedItems_[size_t(path.row)];
  std::error_code error;
  std::filesystem::remove_all(shareDirectoryPath() / name, error);
  if (error) {
    QLOG_ERROR("deleting file error: {}", error.message());
    std::string title = localized("shared.cannot-delete");
    if (size_t at = title.find("%@"); at != std::string::npos) {
      title.replace(at, 2, name == kImageAlbum ? localized("gallery.title") : name);
    }
    Utils::alertError(title + "\n" + error.message());
    return;
  }
  if (name == kImageAlbum) closeAlbumGrid();
  sharedItems_.erase(sharedItems_.begin() + path.row);
  table.beginUpdates();
  table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Automatic);
  table.endUpdates();
}

}  // namespace quorlane
