// Every cell type in a real table: frames, texts and images of the printer
// row in its states, and the layouts of the other rows.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/model/HXPrinter.h"
#include "screens/ScreenFixture.h"
#include "screens/cells/CheckboxCell.h"
#include "screens/cells/EditableCell.h"
#include "screens/cells/EmailCell.h"
#include "screens/cells/FacebookProfileCell.h"
#include "screens/cells/MainMenuCell.h"
#include "screens/cells/PrinterCell.h"
#include "screens/cells/SelectableCell.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/views/CheckBoxView.h"

namespace quorlane {
namespace {

// A one-row list whose row the test builds.
class OneRowList : public CustomTableViewController {
 public:
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return cell;
  }
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return height;
  }
  std::shared_ptr<ui::TableViewCell> cell;
  double height = 44;
};

class CellTest : public ScreenFixture {
 protected:
  explicit CellTest(const ui::DeviceProfile& profile = ui::DeviceProfile::phone()) : ScreenFixture(profile) {}
  void SetUp() override {
    list = std::make_shared<OneRowList>();
    showAsRoot(list);
  }
  template <class C>
  std::shared_ptr<C> show(std::shared_ptr<C> cell, double height = 44) {
    list->cell = cell;
    list->height = height;
    list->tableView()->reloadData();
    driver.runUntilIdle();
    return cell;
  }
  static std::shared_ptr<HXPrinter> printer(int32_t type, bool online, std::optional<std::string> driver = {}) {
    auto p = std::make_shared<HXPrinter>();
    p->setType(type);
    p->setTitle("Office laser");
    p->setDescription("Second floor");
    p->setDriver(std::move(driver));
    p->setOnline(online);
    return p;
  }
  std::shared_ptr<OneRowList> list;
};

TEST_F(CellTest, PrinterRowShowsTransportAndState) {
  // Asked for the default style, the row still has a detail line.
  auto cell = show(ui::make<PrinterCell>(ui::TableViewCellStyle::Default, "printer"));
  ASSERT_NE(cell->detailTextLabel(), nullptr);
  struct Case {
    int32_t type;
    bool online;
    const char* indicator;
    const char* detail;
  };
  const Case cases[] = {
      {HXPrinter::kTypeWiFi, true, "indicator_wifi_online", "Second floor"},
      {HXPrinter::kTypeWiFi, false, "indicator_wifi_offline", "Printer not available"},
      {HXPrinter::kTypeDesktopClient, false, "indicator_wifi_offline", "Printer not available"},
      {HXPrinter::kTypeSmb, false, "indicator_smb", "Second floor"},
      {HXPrinter::kTypeGoogle, false, "indicator_cloud", "Second floor"},
      {HXPrinter::kTypeBluetooth, true, "indicator_bt_online", "Second floor"},
      {HXPrinter::kTypeBluetooth, false, "indicator_bt_offline", "Bluetooth printer not available"},
      {HXPrinter::kTypeInet, false, "indicator_inet_offline", "Second floor"},
      {HXPrinter::kTypeNone, true, "indicator_inet_online", "Second floor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indicator);
    cell->setPrinter(printer(c.type, c.online));
    driver.runUntilIdle();
    EXPECT_EQ(cell->indicatorView()->image()->name(), c.indicator);
    EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
    EXPECT_EQ(cell->textLabel()->text(), "Office laser");
  }
  EXPECT_EQ(frameOf(cell->imageView()), (ui::Rect{0, 0, 44, 44}));
  EXPECT_EQ(cell->textLabel()->frame(), (ui::Rect{54, 4, 375 - 54, 20}));
  EXPECT_EQ(cell->detailTextLabel()->frame(), (ui::Rect{54, 22, 375 - 54, 20}));
  EXPECT_EQ(cell->indicatorView()->frame().origin, (ui::Point{28, 2}));
  EXPECT_FALSE(driver.isOnScreen(cell->genericView().get()));

  // Only the generic driver earns the warning badge over the icon.
  cell->setPrinter(printer(HXPrinter::kTypeWiFi, true, std::string(HplipDriverStrings::kPcl5e)));
  driver.runUntilIdle();
  EXPECT_TRUE(driver.isOnScreen(cell->genericView().get()));
  EXPECT_EQ(cell->genericView()->frame().origin, (ui::Point{30, 28}));

  cell->setPrinter(nullptr);
  driver.runUntilIdle();
  EXPECT_EQ(driver.find("No printer selected"), cell->textLabel().get());
  EXPECT_FALSE(driver.isOnScreen(cell->imageView().get()));
  EXPECT_FALSE(driver.isOnScreen(cell->genericView().get()));
  EXPECT_EQ(cell->indicatorView()->image(), nullptr);
  EXPECT_EQ(cell->textLabel()->frame(), (ui::Rect{10, 0, 365, 44}));
}

TEST_F(CellTest, PrinterRowCheckMarkKeepsClearOfTheAccessory) {
  auto cell = show(ui::make<PrinterCell>(ui::TableViewCellStyle::Subtitle, "printer"));
  cell->setPrinter(printer(HXPrinter::kTypeWiFi, true));
  cell->setChecked(true);
  driver.runUntilIdle();
  ui::Size check = cell->checkView()->bounds().size;
  double content = cell->contentView()->width();
  EXPECT_EQ(cell->checkView()->frame().maxX(), content - 10);
  EXPECT_EQ(cell->textLabel()->frame().maxX(), content - check.width - 10);

  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  driver.runUntilIdle();
  content = cell->contentView()->width();
  EXPECT_LT(content, 375);
  EXPECT_EQ(cell->checkView()->frame().maxX(), content);
  EXPECT_EQ(cell->checkView()->frame().y(), (44 - check.height) / 2);

  cell->setChecked(false);
  driver.runUntilIdle();
  EXPECT_FALSE(driver.isOnScreen(cell->checkView().get()));
}

TEST_F(CellTest, AFillQueuedByDiscoveryNeverOverwritesALaterClear) {
  auto cell = show(ui::make<PrinterCell>(ui::TableViewCellStyle::Subtitle, "printer"));
  // A discovery thread fills the row; before the main thread runs the fill
  // the row is reused for "no printer".
  std::thread([&] { cell->setPrinter(printer(HXPrinter::kTypeWiFi, true)); }).join();
  EXPECT_EQ(cell->textLabel()->text(), "");
  cell->setNoPrinter();
  driver.runUntilIdle();
  EXPECT_EQ(cell->textLabel()->text(), "No printer selected");
  // The latest of two queued calls wins, whichever kind it is.
  std::thread([&] {
    cell->setNoPrinter();
    cell->setPrinter(printer(HXPrinter::kTypeBluetooth, true));
  }).join();
  driver.runUntilIdle();
  EXPECT_EQ(cell->textLabel()->text(), "Office laser");
  EXPECT_EQ(cell->indicatorView()->image()->name(), "indicator_bt_online");
}

TEST_F(CellTest, FormAndListRowsLayOutTheirParts) {
  auto editable = show(ui::make<EditableCell>(ui::TableViewCellStyle::Default, "edit"));
  editable->placeholderLabel()->setText("Host");
  driver.runUntilIdle();
  editable->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_EQ(editable->placeholderLabel()->frame(), (ui::Rect{10, 3, 100, 41}));
  EXPECT_EQ(editable->textField()->frame(), (ui::Rect{110, 0, 265, 44}));
  editable->placeholderLabel()->setText("");
  editable->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_TRUE(editable->placeholderLabel()->isHidden());
  EXPECT_EQ(editable->textField()->frame(), (ui::Rect{10, 0, 355, 44}));

  auto email = show(ui::make<EmailCell>(ui::TableViewCellStyle::Subtitle, "mail"), EmailCell::preferredHeight());
  email->textLabel()->setText("Ada");
  email->detailTextLabel()->setText("Invoice");
  email->dateLabel()->setText("12/13/26");
  driver.runUntilIdle();
  EXPECT_EQ(email->textLabel()->frame(), (ui::Rect{6, 6, 375 - 118, 18}));
  EXPECT_EQ(email->detailTextLabel()->frame(), (ui::Rect{6, 26, 375 - 12, 18}));
  EXPECT_EQ(email->dateLabel()->frame(), (ui::Rect{375 - 106, 6, 100, 18}));

  auto profile = show(ui::make<FacebookProfileCell>(ui::TableViewCellStyle::Default, "me"), 60);
  profile->textLabel()->setText("Ada Lovelace");
  profile->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_EQ(profile->textLabel()->frame(), (ui::Rect{0, 0, 375, 60}));
  EXPECT_EQ(profile->textLabel()->textAlignment(), ui::TextAlignment::Center);
  profile->imageView()->setImage(ui::Image::imageWithColor({42, 42}, 0, 0, 1));
  profile->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_EQ(profile->imageView()->frame(), (ui::Rect{0, 9, 42, 42}));
  EXPECT_EQ(profile->textLabel()->frame(), (ui::Rect{48, 0, 375 - 55, 60}));

  auto selectable = show(ui::make<SelectableCell>(ui::TableViewCellStyle::Default, "pick"));
  selectable->textLabel()->setText("Album");
  driver.runUntilIdle();
  EXPECT_EQ(selectable->checkBox()->frame(), (ui::Rect{5, 8.5, 27, 27}));
  EXPECT_EQ(selectable->textLabel()->frame(), (ui::Rect{42, 0, 375 - 42, 44}));
  EXPECT_EQ(selectable->checkBox()->image()->name(), "icon_not_ok");
  selectable->checkBox()->setChecked(true);
  EXPECT_EQ(selectable->checkBox()->image()->name(), "icon_ok");
}

TEST_F(CellTest, TappingAnywhereOnACheckboxRowFlipsItsSwitch) {
  auto row = show(ui::make<CheckboxCell>(ui::TableViewCellStyle::Default, "switch"));
  row->textLabel()->setText("Landscape");
  driver.runUntilIdle();
  double switchWidth = row->checkbox()->width();
  EXPECT_EQ(row->checkbox()->frame().x(), 375 - switchWidth - 10);
  EXPECT_EQ(row->textLabel()->frame(), (ui::Rect{10, 0, 375 - switchWidth - 20, 44}));
  int changes = 0;
  row->checkbox()->addTarget([&](ui::Control&) { ++changes; }, ui::controlevent::ValueChanged);
  ASSERT_TRUE(driver.tap("Landscape"));
  EXPECT_TRUE(row->checkbox()->isOn());
  ASSERT_TRUE(driver.tap(row->checkbox().get()));
  EXPECT_FALSE(row->checkbox()->isOn());
  EXPECT_EQ(changes, 0);
}

class TabletCellTest : public CellTest {
 protected:
  TabletCellTest() : CellTest(ui::DeviceProfile::tablet()) {}
};

TEST_F(TabletCellTest, MainMenuRowSwitchesLayoutWithTheOrientation) {
  EXPECT_EQ(MainMenuCell::preferredHeight(), 106);
  auto row = show(ui::make<MainMenuCell>(ui::TableViewCellStyle::Default, "menu"), 106);
  row->textLabel()->setText("Photos");
  row->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_EQ(row->backgroundColor(), ui::Color::rgb255(64, 64, 64));
  EXPECT_EQ(row->imageView()->frame(), (ui::Rect{(768 - 56) / 2, 5, 56, 48}));
  EXPECT_EQ(row->textLabel()->frame(), (ui::Rect{0, 53, 768, 53}));
  EXPECT_EQ(row->textLabel()->font().pointSize(), 13);
  EXPECT_EQ(row->textLabel()->numberOfLines(), 3);

  driver.rotate(ui::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(MainMenuCell::preferredHeight(), 54);
  row->setNeedsLayout();
  driver.runUntilIdle();
  EXPECT_EQ(row->imageView()->frame(), (ui::Rect{5, 29, 56, 48}));
  EXPECT_EQ(row->textLabel()->frame(), (ui::Rect{66, 0, 1024 - 76, 106}));
  EXPECT_EQ(row->textLabel()->font().pointSize(), 17);
  EXPECT_EQ(row->textLabel()->numberOfLines(), 2);
  EXPECT_EQ(row->textLabel()->textAlignment(), ui::TextAlignment::Center);
}

}  // namespace
}  // namespace quorlane
