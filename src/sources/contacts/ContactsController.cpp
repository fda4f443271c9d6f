#include "sources/contacts/ContactsController.h"

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/TextPageProvider.h"
#include "screens/cells/SelectableCell.h"
#include "screens/controls/TopbarCheckGraphicButton.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/CheckBoxView.h"
#include "screens/views/Palette.h"
#include "screens/views/TableHeaderView.h"
#include "screens/views/TopBar.h"

namespace quorlane {

namespace {

constexpr const char* kApplicationName = "Quorlane";

std::string utf8(char16_t c) { return std::string(1, char(c)); }

std::string replaceFirst(std::string text, const std::string& marker, const std::string& value) {
  if (size_t at = text.find(marker); at != std::string::npos) text.replace(at, marker.size(), value);
  return text;
}

}  // namespace

ContactsController::~ContactsController() {
  if (dataSource_) dataSource_->setDelegate({});
}

void ContactsController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  VNTAnalytics::log("source_open_contacts");
  setTitle(localized("contacts.title"));
  std::weak_ptr<ContactsController> weak = std::static_pointer_cast<ContactsController>(shared());

  auto bar = TopBar::topBarWithSuperview(*view());
  bar->printButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->printBtn_Touched();
      },
      ui::controlevent::TouchUpInside);
  auto& table = *tableView();
  table.setFrame({0, bar->bottom(), view()->width(), view()->height() - bar->height()});
  table.setTableFooterView(ui::make<ui::View>());
  table.setBackgroundColor(Palette::background());

  checkAllBtn_ = ui::make<TopbarCheckGraphicButton>(ui::Rect{5, 6, 32, 32});
  checkAllBtn_->setAccessibilityLabel(localized("contacts.check-all"));
  checkAllBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->checkAllBtnTouched();
      },
      ui::controlevent::TouchUpInside);
  bar->addSubview(checkAllBtn_);

  checkedLabel_ = ui::make<ui::Label>(ui::Rect{49, 5, view()->width() * 0.5, 34});
  checkedLabel_->setBackgroundColor(ui::Color::clearColor());
  checkedLabel_->setTextColor(ui::Color::whiteColor());
  checkedLabel_->setFont(ui::Font::systemFontOfSize(13));
  checkedLabel_->setText(localized("contacts.selected") + ": 0 / 0");
  bar->addSubview(checkedLabel_);

  dataSource_ = std::make_shared<ContactsDataSource>(book_);
  dataSource_->setDelegate(std::static_pointer_cast<ContactsController>(shared()));
  dataSource_->start();
}

void ContactsController::contactsDataSource_Updated() {
  checkedLabel_->setText(localized("contacts.selected") + ": " + std::to_string(dataSource_->selectedCount()) + " / " +
                         std::to_string(dataSource_->contacts().size()));
  checkAllBtn_->setEnabled(true);
  tableView()->reloadData();
}

void ContactsController::contactsDataSource_AccessError() {
  Utils::alert(replaceFirst(localized("contacts.privacy.text"), "%@", kApplicationName),
               localized("contacts.privacy.title"));
  checkAllBtn_->setEnabled(false);
}

void ContactsController::checkAllBtnTouched() {
  checkAllBtn_->setChecked(!checkAllBtn_->checked());
  for (auto& contact : dataSource_->contacts()) contact.selected = checkAllBtn_->checked();
  contactsDataSource_Updated();
}

void ContactsController::printBtn_Touched() {
  // Nothing ticked would print a blank sheet.
  if (dataSource_->selectedCount() == 0) {
    Utils::alertError(localized("contacts.nothing-to-print"));
    return;
  }
  auto provider = std::make_shared<TextPageProvider>();
  provider->setStrings(dataSource_->generateStrings());
  provider->setContentSubType(std::string("Contacts"));
  if (auto manager = globals().printManager) {
    manager->setPageProvider(provider);
    manager->print();
  }
}

std::vector<std::string> ContactsController::sectionIndexTitlesForTableView(ui::TableView&) {
  std::vector<std::string> titles;
  for (char c = 'A'; c <= 'Z'; ++c) titles.emplace_back(1, c);
  titles.emplace_back("#");
  return titles;
}

std::optional<int> ContactsController::tableView_sectionForSectionIndexTitle(ui::TableView&, const std::string& title,
                                                                             int) {
  if (title.empty()) return std::nullopt;
  const auto& sections = dataSource_->sections();
  for (size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].orderChar >= char16_t(static_cast<unsigned char>(title[0]))) return int(i);
  }
  return std::nullopt;
}

int ContactsController::numberOfSectionsInTableView(ui::TableView&) {
  return dataSource_ ? int(dataSource_->sections().size()) : 0;
}

std::optional<std::string> ContactsController::tableView_titleForHeaderInSection(ui::TableView&, int section) {
  const auto& sections = dataSource_->sections();
  if (section < 0 || size_t(section) >= sections.size()) return std::nullopt;
  return utf8(sections[size_t(section)].orderChar);
}

std::optional<double> ContactsController::tableView_heightForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::preferredHeight();
}

std::shared_ptr<ui::View> ContactsController::tableView_viewForHeaderInSection(ui::TableView& table, int section) {
  return TableHeaderView::headerWithWidth(view()->width(), tableView_titleForHeaderInSection(table, section).value_or(""));
}

int ContactsController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  const auto& sections = dataSource_->sections();
  if (section < 0 || size_t(section) >= sections.size()) return 0;
  size_t end = size_t(section) + 1 < sections.size() ? sections[size_t(section) + 1].startIndex
                                                     : dataSource_->contacts().size();
  return int(end - sections[size_t(section)].startIndex);
}

Contact* ContactsController::contactAt(const ui::IndexPath& path) {
  const auto& sections = dataSource_->sections();
  if (path.section < 0 || size_t(path.section) >= sections.size() || path.row < 0) return nullptr;
  size_t index = sections[size_t(path.section)].startIndex + size_t(path.row);
  auto& contacts = dataSource_->contacts();
  return index < contacts.size() ? &contacts[index] : nullptr;
}

std::shared_ptr<ui::TableViewCell> ContactsController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
  static const std::string kIdentifier = "contactsCell";
  auto cell = std::dynamic_pointer_cast<SelectableCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  if (!cell) cell = std::make_shared<SelectableCell>(ui::TableViewCellStyle::Default, kIdentifier);
  if (const Contact* contact = contactAt(path)) {
    cell->textLabel()->setText(contact->compositeName);
    cell->checkBox()->setChecked(contact->selected);
  }
  return cell;
}

void ContactsController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  Contact* contact = contactAt(path);
  if (!contact) return;
  contact->selected = !contact->selected;
  if (auto cell = std::dynamic_pointer_cast<SelectableCell>(table.cellForRowAtIndexPath(path))) {
    cell->checkBox()->setChecked(contact->selected);
  }
  const auto& contacts = dataSource_->contacts();
  checkAllBtn_->setChecked(std::all_of(contacts.begin(), contacts.end(), [](const Contact& c) { return c.selected; }));
  contactsDataSource_Updated();
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
