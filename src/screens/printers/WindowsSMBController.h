#pragma once
// The Windows-share browser: one level of the walk down the SMB network
// (workgroups, the servers of a workgroup, the printer shares of a server),
// each level a screen of its own sharing one browser. Choosing a printer
// share finds a driver for it, asking for the printer model while none
// matches, then adds and selects the printer. The share level carries a
// login bar that shows the stored user and logs out.
//
// Every level asks for one path; an answer for another path, or one that
// comes once the level has left, is dropped. While a level browses it shows the base's
// activity box and leaves the title bar usable: leaving the level (Back)
// cancels its browse. A level that goes away hands the browser back to the
// level below it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/discovery/SMBDiscoverDelegate.h"
#include "connectivity/discovery/SMBItem.h"
#include "platform/ui/IndexPath.h"
#include "screens/controllers/ActivityTableViewController.h"

namespace quorlane {

class AlphaButton;
class HXPrinter;

class WindowsSMBController : public ActivityTableViewController, public SMBDiscoverDelegate {
 public:
  static constexpr double kLoginBarHeight = 60;

  ~WindowsSMBController() override;

  const std::optional<std::string>& path() const { return path_; }
  void setPath(std::optional<std::string> value) { path_ = std::move(value); }
  const std::optional<std::string>& workgroup() const { return workgroup_; }
  void setWorkgroup(std::optional<std::string> value) { workgroup_ = std::move(value); }
  // Made on first use when no level handed one in.
  const std::shared_ptr<SMBDiscover>& discover();
  void setDiscover(std::shared_ptr<SMBDiscover> value) { discover_ = std::move(value); }
  bool isPrinterController() const { return isPrinterController_; }
  void setIsPrinterController(bool value) { isPrinterController_ = value; }
  const std::vector<SMBItem>& itemArray() const { return itemArray_; }
  const std::shared_ptr<AlphaButton>& loginButton() const { return loginButton_; }
  const std::optional<ui::IndexPath>& selectedPrinterIndex() const { return selectedPrinterIndex_; }
  // Whether this level's browse is under way.
  bool isBrowsing() const { return browsing_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loginTouched();
  void findDriverForPrinter(const std::shared_ptr<HXPrinter>& printer);
  void showAlertWithMessage(const std::string& message);

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // The row of one listed item: a computer, or a printer share, checked
  // when it is the chosen one. The wizard's share page lists with it too.
  static std::shared_ptr<ui::TableViewCell> cellForItem(ui::TableView& table, const SMBItem& item, bool checked);

  void smbDiscover_getItems(SMBDiscover& discover, const std::vector<SMBItem>& items) override;
  void smbDiscover_didFailWithError(SMBDiscover& discover, const SMBDiscoverError& error) override;
  void smbDiscover_askForLogin(SMBDiscover& discover, const std::string& title, const std::string& message,
                               SMBLoginAnswer answer, SMBLoginCancel cancel) override;
  void smbDiscover_selectedPrinter(SMBDiscover& discover, const std::shared_ptr<HXPrinter>& printer) override;
  void smbDiscover_selectPrinterDidFail(SMBDiscover& discover, const SMBDiscoverError& error) override;

 private:
  std::weak_ptr<WindowsSMBController> weakSelf();
  // The path this level lists.
  std::string browsePath() const;
  // The level's browse is over: its rows show, or the error's text.
  void browseEnded(const std::optional<std::string>& error);
  // Main thread, for an answer to this level's browse: `then` runs unless
  // the level has left since the browse began.
  void whileBrowseShown(std::function<void(WindowsSMBController&)> then);
  void addLoginBar();
  std::string loginTitle();
  void openLevel(const SMBItem& item);

  std::optional<std::string> path_;
  std::optional<std::string> workgroup_;
  std::shared_ptr<SMBDiscover> discover_;
  bool isPrinterController_ = false;
  std::vector<SMBItem> itemArray_;
  std::shared_ptr<AlphaButton> loginButton_;
  std::optional<ui::IndexPath> selectedPrinterIndex_;
  bool browsing_ = false;
  // The visit the level's browse began in.
  uint64_t browseVisit_ = 0;
  std::weak_ptr<WindowsSMBController> parentLevel_;
};

}  // namespace quorlane
