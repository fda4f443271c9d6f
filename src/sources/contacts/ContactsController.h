#pragma once
// The contacts list: sections by initial with an A-Z and "#" index, a tick
// per contact and one for all, and Print for the ticked ones as text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/controllers/CustomTableViewController.h"
#include "sources/contacts/ContactsDataSource.h"
#include "sources/contacts/ContactsDataSourceDelegate.h"

namespace quorlane {

namespace ui {
class Label;
}
class TopbarCheckGraphicButton;

class ContactsController : public CustomTableViewController, public ContactsDataSourceDelegate {
 public:
  ~ContactsController() override;

  const std::shared_ptr<TopbarCheckGraphicButton>& checkAllBtn() const { return checkAllBtn_; }
  const std::shared_ptr<ui::Label>& checkedLabel() const { return checkedLabel_; }
  const std::shared_ptr<ContactsDataSource>& dataSource() const { return dataSource_; }
  // The address book to read instead of the configured one (before the view loads).
  void setAddressBook(std::shared_ptr<addressbook::AddressBook> book) { book_ = std::move(book); }

  void viewDidLoad() override;
  void checkAllBtnTouched();
  void printBtn_Touched();

  // ContactsDataSourceDelegate
  void contactsDataSource_Updated() override;
  void contactsDataSource_AccessError() override;

  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& table) override;
  // The section to scroll to for an index title; none leaves the list where it is.
  std::optional<int> tableView_sectionForSectionIndexTitle(ui::TableView& table, const std::string& title,
                                                           int index) override;

  int numberOfSectionsInTableView(ui::TableView& table) override;
  std::optional<std::string> tableView_titleForHeaderInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  Contact* contactAt(const ui::IndexPath& path);

  std::shared_ptr<addressbook::AddressBook> book_;
  std::shared_ptr<TopbarCheckGraphicButton> checkAllBtn_;
  std::shared_ptr<ui::Label> checkedLabel_;
  std::shared_ptr<ContactsDataSource> dataSource_;
};

}  // namespace quorlane
