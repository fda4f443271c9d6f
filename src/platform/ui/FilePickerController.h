#pragma once
// Picks files from a folder: the stand-in for the photo and document pickers.
// A list of the folder's files with the wanted extensions, one or many
// selectable, with Cancel and Done; the picker closes itself and then hands
// over the chosen paths in the order they were ticked (none when cancelled).
// The image picker shows a thumbnail beside each name.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/TableViewController.h"

namespace quorlane::ui {

class NavigationController;

class FilePickerController : public TableViewController {
 public:
  using Completion = std::function<void(std::vector<std::filesystem::path>)>;
  FilePickerController(std::filesystem::path folder, std::set<std::string> extensions, bool multiple,
                       Completion completion);

  // Ready to present: images (JPEG, PNG, GIF, TIFF, BMP) from the pictures
  // folder (or `folder`), many at a time, with thumbnails.
  static std::shared_ptr<NavigationController> imagePicker(Completion completion);
  static std::shared_ptr<NavigationController> imagePicker(const std::filesystem::path& folder, Completion completion);

  static constexpr double kThumbnailEdge = 40;
  // Thumbnails of this edge, in points, beside the names; 0: none.
  void setThumbnailEdge(double edge) { thumbnailEdge_ = edge; }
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
  void loadThumbnail(int row);
  std::filesystem::path folder_;
  std::set<std::string> extensions_;
  bool multiple_;
  Completion completion_;
  std::vector<std::filesystem::path> files_;
  std::vector<int> chosen_;  // rows in the order they were ticked
  double thumbnailEdge_ = 0;
  std::map<int, std::shared_ptr<const Image>> thumbnails_;
};

}  // namespace quorlane::ui
