#pragma once
// A pushed list of the values of one option with a check mark on the current
// one. A tap reports the list to its delegate, which reads the tag, items and
// tapped row, applies the value and pops the list.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

namespace quorlane {

class SettingValuesController;

class SettingValuesControllerDelegate {
 public:
  virtual ~SettingValuesControllerDelegate() = default;
  virtual void settingValuesController_SelectedItem(SettingValuesController& list) = 0;
};

class SettingValuesController : public ui::TableViewController {
 public:
  SettingValuesController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

  void setDelegate(std::weak_ptr<SettingValuesControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items) { items_ = std::move(items); }
  // The row with the check mark; after a tap, the row tapped.
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int index) { selectedIndex_ = index; }
  // The caller's identifier of the option.
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return int(items_.size()); }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;
  // Reports the tap; the check mark stays where it was until the list is gone.
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::weak_ptr<SettingValuesControllerDelegate> delegate_;
  std::vector<std::string> items_;
  int selectedIndex_ = 0;
  int tag_ = 0;
};

}  // namespace quorlane
