#include "platform/ui/FilePickerController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace quorlane::ui {

FilePickerController::FilePickerController(std::filesystem::path folder, std::set<std::string> extensions,
                                           bool multiple, Completion completion)
    : folder_(std::move(folder)),
      extensions_(std::move(extensions)),
      multiple_(multiple),
      completion_(std::move(completion)) {
  setTitle(folder_.filename().string());
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.is_regular_file(ec) && extensions_.count(uttype::lowerExtension(entry.path()))) {
      files_.push_back(entry.path());
    }
  }
  if (ec) QLOG_WARN("cannot list {}: {}", folder_.string(), ec.message());
  std::sort(files_.begin(), files_.end());
}

std::shared_ptr<NavigationController> FilePickerController::imagePicker(Completion completion) {
  return imagePicker(Paths::pictures(), std::move(completion));
}

std::shared_ptr<NavigationController> FilePickerController::imagePicker(const std::filesystem::path& folder,
                                                                        Completion completion) {
  auto picker = std::make_shared<FilePickerController>(folder, uttype::printableExtensions({uttype::kImage}), true,
                                                       std::move(completion));
  picker->setThumbnailEdge(kThumbnailEdge);
  return std::make_shared<NavigationController>(picker);
}

std::shared_ptr<NavigationController> FilePickerController::documentPicker(const std::filesystem::path& folder,
                                                                           Completion completion) {
  // Documents and text, and of the images only the two that phones and
  // screenshots make.
  auto documents = uttype::printableExtensions({uttype::kContent, uttype::kPlainText, uttype::kJPEG, uttype::kPNG});
  auto picker = std::make_shared<FilePickerController>(folder, std::move(documents), false, std::move(completion));
  return std::make_shared<NavigationController>(picker);
}

void FilePickerController::viewDidLoad() {
  TableViewController::viewDidLoad();
  tableView()->setAllowsMultipleSelection(multiple_);
  std::weak_ptr<ViewController> weak = shared();
  auto finisher = [weak](bool done) {
    return [weak, done] {
      if (auto self = std::static_pointer_cast<FilePickerController>(weak.lock())) self->finish(done);
    };
  };
  navigationItem().setLeftBarButtonItem(
      std::make_shared<BarButtonItem>("Cancel", BarButtonItemStyle::Plain, finisher(false)));
  if (multiple_) {
    navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>("Done", BarButtonItemStyle::Done, finisher(true)));
  }
}

std::shared_ptr<TableViewCell> FilePickerController::tableView_cellForRowAtIndexPath(TableView& table,
                                                                                   const IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier("file");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "file");
  cell->textLabel()->setText(files_[size_t(path.row)].filename().string());
  const bool chosen = std::find(chosen_.begin(), chosen_.end(), path.row) != chosen_.end();
  cell->setAccessoryType(chosen ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
  if (thumbnailEdge_ > 0) {
    auto thumbnail = thumbnails_.find(path.row);
    if (thumbnail == thumbnails_.end()) loadThumbnail(path.row);
    cell->imageView()->setImage(thumbnail != thumbnails_.end() ? thumbnail->second : nullptr);
  }
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  return cell;
}

void FilePickerController::tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
  table.deselectRowAtIndexPath(path, false);
  if (!multiple_) {
    chosen_ = {path.row};
    finish(true);
    return;
  }
  auto chosen = std::find(chosen_.begin(), chosen_.end(), path.row);
  if (chosen != chosen_.end()) {
    chosen_.erase(chosen);
  } else {
    chosen_.push_back(path.row);
  }
  table.reloadRowsAtIndexPaths({path}, TableViewRowAnimation::None);
}

void FilePickerController::loadThumbnail(int row) {
  // Marked as asked for, so a row shown again does not decode twice.
  thumbnails_[row] = nullptr;
  const double scale = Device::current().screenScale();
  const int pixels = int(thumbnailEdge_ * scale);
  std::weak_ptr<ViewController> weak = shared();
  dispatch::global([weak, row, scale, pixels, path = files_[size_t(row)]] {
    gfx::Image image = gfx::ImageDecoder::loadThumbnail(path, pixels);
    dispatch::main([weak, row, scale, image] {
      auto self = std::static_pointer_cast<FilePickerController>(weak.lock());
      if (!self || !image) return;
      self->thumbnails_[row] = std::make_shared<const Image>(image, scale);
      if (self->isViewLoaded()) self->tableView()->reloadRowsAtIndexPaths({IndexPath::forRow(row, 0)}, TableViewRowAnimation::None);
    });
  });
}

void FilePickerController::finish(bool done) {
  std::vector<std::filesystem::path> picked;
  if (done) {
    for (int row : chosen_) picked.push_back(files_[size_t(row)]);
  }
  auto completion = std::move(completion_);
  completion_ = nullptr;
  ViewController* holder = navigationController();
  if (!holder) holder = this;
  holder->dismissViewControllerAnimated(true, [completion, picked] {
    if (completion) completion(picked);
  });
}

}  // namespace quorlane::ui
