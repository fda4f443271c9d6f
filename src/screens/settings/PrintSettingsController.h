#pragma once
// The table of print options of the selected printer: paper, size,
// orientation, tray, colour, quality, margin, copies, the option of the kind
// of content, and driver and protocol (encryption for online printers).
// Every reload reads the printer and its profile again; only the Bluetooth
// quality choice lives here.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "screens/settings/DriverController.h"
#include "screens/settings/EditingViewController.h"
#include "screens/settings/PrintSettingsChoices.h"
#include "screens/settings/SettingValuesController.h"
#include "screens/settings/SizeEditController.h"
#include "screens/views/TableHeaderView.h"

namespace quorlane {

namespace ui {
class TableView;
class ViewController;
}  // namespace ui
class CustomNavigationController;
class PageProvider;

// Told when a choice changed the pages.
class PrintSettingsControllerDelegate {
 public:
  virtual ~PrintSettingsControllerDelegate() = default;
  virtual void printSettingsController_ReloadPreview() = 0;
};

class PrintSettingsController : public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public SettingValuesControllerDelegate,
                                public EditingViewControllerDelegate,
                                public SizeEditControllerDelegate,
                                public DriverControllerDelegate,
                                public std::enable_shared_from_this<PrintSettingsController> {
 public:
  // Wraps a list or the driver chooser for the set-up wizard's page stack.
  using WizardWrapper = std::function<std::shared_ptr<ui::ViewController>(std::shared_ptr<ui::ViewController>)>;

  // Section codes.
  enum Code { kGeneral = 0, kExtra = 1, kPrinter = 2, kTrailing = 3 };
  struct Row {
    std::string title;
    std::string value;
    bool active = true;
  };

  // Makes the controller with its table wired to it.
  static std::shared_ptr<PrintSettingsController> create();

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  void setDelegate(std::weak_ptr<PrintSettingsControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  void setPageProvider(std::shared_ptr<PageProvider> provider) { pageProvider_ = std::move(provider); }
  int extraSection() const { return extraSection_; }
  void setExtraSection(int section) { extraSection_ = section; }
  bool wizard() const { return wizard_; }
  void setWizard(bool wizard) { wizard_ = wizard; }
  const std::optional<std::string>& currentQualityKey() const { return currentQualityKey_; }
  // The stack the option lists and editors are pushed on.
  std::shared_ptr<CustomNavigationController> customNavigationController() const {
    return customNavigationController_.lock();
  }
  void setCustomNavigationController(std::weak_ptr<CustomNavigationController> navigation) {
    customNavigationController_ = std::move(navigation);
  }
  // Set by the set-up wizard; without it lists are pushed as they are.
  static void setWizardWrapper(WizardWrapper wrapper);

  double tableHeight() const;
  void reloadPreview();

  int numberOfSections() const;
  int numberOfRows(int section) const;
  int codeForSection(int section) const;
  std::optional<std::string> headerTitle(int section) const;
  // What a row shows.
  Row row(int section, int row);

  int numberOfSectionsInTableView(ui::TableView&) override { return numberOfSections(); }
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override { return numberOfRows(section); }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::optional<std::string> tableView_titleForHeaderInSection(ui::TableView&, int section) override {
    return headerTitle(section);
  }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView&, int) override {
    return TableHeaderView::preferredHeight();
  }
  void tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;
  // Opens the list or editor of the row.
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  void showSettingValues(std::vector<std::string> items, int selected, std::string title, int tag);
  void settingValuesController_SelectedItem(SettingValuesController& list) override;
  void editingViewController_Done(EditingViewController& editor) override;
  void sizeEditController_Done(SizeEditController& editor) override;
  void driverController_ChangedDriver() override;

  static constexpr double kRowHeight = 44;

 private:
  PrintSettingsController() = default;
  Row generalRow(int row);
  Row generalRowContent(int row);
  Row extraRow() const;
  Row printerRow(int row) const;
  void show(const PrintSettingsChoices::List& list) { showSettingValues(list.items, list.selected, list.title, list.tag); }
  void openGeneralRow(int row);
  void openExtraRow();
  void openPrinterRow(int row);
  void showEditor(int tag, int value, const std::string& placeholderKey, std::string title);
  // Pushes a list or the chooser, wrapped in wizard mode.
  void pushWrapped(std::shared_ptr<ui::ViewController> controller);
  void pop();
  // Saves and shows what a change asks for.
  void finish(PrintSettingsChoices::Outcome outcome);

  std::shared_ptr<ui::TableView> tableView_;
  std::weak_ptr<PrintSettingsControllerDelegate> delegate_;
  std::weak_ptr<CustomNavigationController> customNavigationController_;
  std::shared_ptr<PageProvider> pageProvider_;
  int extraSection_ = 0;
  bool wizard_ = false;
  std::optional<std::string> currentQualityKey_;
  bool btQualityWasChanged_ = false;
};

}  // namespace quorlane
