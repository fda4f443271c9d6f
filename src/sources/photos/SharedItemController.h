#pragma once
// What the share extension left in the shared folder: one row per file and
// one for the image album, hidden files left out. A tap opens the entry by
// its extension as the program opens a file handed to it (a PDF, or a file
// without extension, and text print at once); the files stay until the user
// deletes one. The list is
// read again whenever the screen appears and when the program is active again.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

class PageProvider;
class TopbarGraphicButton;

class SharedItemController : public CustomTableViewController {
 public:
  static constexpr const char* kImageAlbum = "Album.imgprint";

  const std::vector<std::string>& sharedItems() const { return sharedItems_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateFiles();
  // Shows or hides the delete controls of the rows.
  void editButton_Touched();
  void loadSharedItems();
  static std::filesystem::path shareDirectoryPath();
  // Prints a text file; text that is not UTF-8 is read as ISO 8859-1.
  static void openTextProviderWithFilePath(const std::filesystem::path& path);
  // The icon of a listed file, by its extension.
  static std::string nameForImage(const std::string& name);

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableView_commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                    const ui::IndexPath& path) override;

 private:
  static void printProvider(const std::shared_ptr<PageProvider>& provider);
  // Empties the tablet's column when it shows the grid of the album deleted.
  void closeAlbumGrid();
  std::vector<std::string> sharedItems_;
  std::shared_ptr<TopbarGraphicButton> editButton_;
  std::weak_ptr<ui::ViewController> albumGrid_;
  NotificationCenter::Observer foregroundObserver_;
};

}  // namespace quorlane
