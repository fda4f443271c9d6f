#include "platform/ui/FilePickerController.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace quorlane::ui {

namespace {
std::string lowerExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}
}  // namespace

FilePickerController::FilePickerController(std::filesystem::path folder, std::set<std::string> extensions,
                                           bool multiple, Completion completion)
    : folder_(std::move(folder)),
      extensions_(std::move(extensions)),
      multiple_(multiple),
      completion_(std::move(completion)) {
  setTitle(folder_.filename().string());
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.is_regular_file(ec) && extensions_.count(lowerExtension(entry.path()))) files_.push_back(entry.path());
  }
  if (ec) QLOG_WARN("cannot list {}: {}", folder_.string(), ec.message());
  std::sort(files_.begin(), files_.end());
}

std::shared_ptr<NavigationController> FilePickerController::imagePicker(Completion completion) {
  auto picker = std::make_shared<FilePickerController>(
      Paths::pictures(), std::set<std::string>{"jpg", "jpeg", "png", "gif", "tif", "tiff", "bmp"}, true,
      std::move(completion));
  return std::make_shared<NavigationController>(picker);
}

std::shared_ptr<NavigationController> FilePickerController::documentPicker(const std::filesystem::path& folder,
                                                                           Completion completion) {
  auto picker = std::make_shared<FilePickerController>(
      folder, std::set<std::string>{"pdf", "txt", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "jpg", "jpeg", "png"},
      false, std::move(completion));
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
  cell->setAccessoryType(chosen_.count(path.row) ? TableViewCellAccessoryType::Checkmark
                                                 : TableViewCellAccessoryType::None);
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
  if (!chosen_.erase(path.row)) chosen_.insert(path.row);
  table.reloadRowsAtIndexPaths({path}, TableViewRowAnimation::None);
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
