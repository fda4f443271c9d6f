#pragma once
// Picks files from a folder: the stand-in for the photo and document pickers.
// A list of the folder's files with the wanted extensions, one or many
// selectable, with Cancel and Done; the picker closes itself and then hands
// over the chosen paths (none when cancelled).

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

namespace quorlane::ui {

class NavigationController;

class FilePickerController : public TableViewController {
 public:
  using Completion = std::function<void(std::vector<std::filesystem::path>)>;
  FilePickerController(std::filesystem::path folder, std::set<std::string> extensions, bool multiple,
                       Completion completion);

  // Ready to present: images (JPEG, PNG, GIF, TIFF, BMP) from the pictures
  // folder, many at a time.
  static std::shared_ptr<NavigationController> imagePicker(Completion completion);
  // Documents from `folder`, one at a time.
  static std::shared_ptr<NavigationController> documentPicker(const std::filesystem::path& folder,
                                                              Completion completion);

  const std::vector<std::filesystem::path>& files() const { return files_; }

  void viewDidLoad() override;
  int tableView_numberOfRowsInSection(TableView&, int) override { return int(files_.size()); }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

 private:
  void finish(bool done);
  std::filesystem::path folder_;
  std::set<std::string> extensions_;
  bool multiple_;
  Completion completion_;
  std::vector<std::filesystem::path> files_;
  std::set<int> chosen_;
};

}  // namespace quorlane::ui
