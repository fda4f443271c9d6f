// A phone screen of the shell as a user sees it: the main navigation bar with
// the selected printer, a pushed list of printer rows, written to a PNG.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/ImageView.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/ScreenFixture.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/controllers/EmptyTableViewController.h"
#include "screens/views/TableHeaderView.h"
#include "support/SourceTree.h"

namespace quorlane {
namespace {

// Each entry of printers becomes one PrinterCell in a single section under a "Printers on this
// network" header. A row is checked when its printer is the list's selected one.
class PrinterListScreen : public EmptyTableViewController {
 public:
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return int(printers.size()); }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override {
    // Reuses a cell queued under the "printer" identifier, and makes a Subtitle-style one only
    // when none comes back or the reused one is not a PrinterCell.
    auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier("printer"));
    if (!cell) cell = ui::make<PrinterCell>(ui::TableViewCellStyle::Subtitle, "printer");
    // path.row indexes printers directly. The row count above is printers.size(), which keeps it
    // in range.
    auto& printer = printers[size_t(path.row)];
    cell->setPrinter(printer);
    // Compares shared_ptrs, so a row is checked only for the same object that was selected, not
    // for a printer with equal fields.
    cell->setChecked(printer == globals().printerList->selectedPrinter());
    return cell;
  }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int) override {
    return TableHeaderView::headerWithWidth(table.width(), "Printers on this network");
  }
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView&, int) override {
    return TableHeaderView::preferredHeight();
  }
  std::vector<std::shared_ptr<HXPrinter>> printers;
};

// Unlike the builder in the printer button test, this one also takes a description, an online flag
// and a driver, because the rows show more than the bar does.
std::shared_ptr<HXPrinter> printer(const std::string& id, int32_t type, const std::string& title,
                                   const std::string& description, bool online, const std::string& driver) {
  auto p = std::make_shared<HXPrinter>();
  p->setPublicId(id);
  p->setType(type);
  p->setTitle(title);
  p->setDescription(description);
  p->setOnline(online);
  p->setDriver(driver);
  p->setAddress("192.168.1.20:9100");
  return p;
}

// The red, green and blue of a pixel.
std::array<int, 3> rgb(const gfx::Image& image, int x, int y) {
  // Shifts bind tighter than &, so each channel is (p >> n) & 0xff and the top byte is ignored.
  // For example, 0xFF3366CC gives {51, 102, 204}.
  uint32_t p = image.pixel(x, y);
  return {int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
}

class SnapshotTest : public ScreenFixture {
 protected:
  // The phone profile fixes the window at 375 by 667, which the PNG's size is checked against
  // below.
  SnapshotTest() : ScreenFixture(ui::DeviceProfile::phone()) {}
};

TEST_F(SnapshotTest, NavigationStackWithPrinterRows) {
  // Deletes the file at the list's path before a new list is made, so only the five printers below
  // are in it.
  std::filesystem::remove(HXPrinterList::path());
  auto& list = globals.get().printerList = std::make_shared<HXPrinterList>();
  auto screen = std::make_shared<PrinterListScreen>();
  screen->setTitle("Wi-Fi printers");
  // The SMB printer uses the driver string from HplipDriverStrings rather than a literal like the
  // others.
  const std::string pcl(HplipDriverStrings::kPcl5e);
  // The five rows cover every printer type. "Old inkjet" is the only offline one, and the "Printer
  // not available" text looked for below is expected to come from it.
  screen->printers = {
      printer("1", HXPrinter::kTypeWiFi, "Office laser", "Second floor, by the kitchen", true, "Laser,0,laser"),
      printer("2", HXPrinter::kTypeWiFi, "Old inkjet", "Reception", false, "Inkjet,0,inkjet"),
      printer("3", HXPrinter::kTypeSmb, "ACCOUNTS-PC", "smb://accounts-pc/printer", true, pcl),
      printer("4", HXPrinter::kTypeBluetooth, "Receipt printer", "Counter", true, "Star,5,receipt"),
      printer("5", HXPrinter::kTypeInet, "Online printing", "Print from anywhere", true, "Online,3,service"),
  };
  for (auto& p : screen->printers) list->addPrinter(p);
  // Selecting the first printer makes "Office laser" both the bar's printer and the checked row,
  // whose tablecell_check image is searched for later.
  list->setSelectedPrinter(screen->printers[0]);

  auto menu = std::make_shared<CustomViewController>();
  menu->setTitle("Quorlane");
  auto navigation = std::make_shared<MainNavigationController>(menu);
  showAsRoot(navigation);
  navigation->pushViewController(screen, true);
  // Lets the push animation finish so that the pushed screen is on top and its rows are laid out
  // before the snapshot.
  driver.advance(0.3);

  ASSERT_EQ(navigation->topViewController(), screen);
  EXPECT_NE(driver.find("Office laser"), nullptr);
  EXPECT_NE(driver.find("Printer not available"), nullptr);
  EXPECT_NE(driver.find("Printers on this network"), nullptr);

  // The PNG is written under the test binary directory.
  auto png = std::filesystem::path(test::binaryDir()) / "screens-printer-list.png";
  ASSERT_TRUE(driver.snapshot(png));
  gfx::Image image = gfx::ImageDecoder::load(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 375);
  EXPECT_EQ(image.height(), 667);
  // The dark bar, the grey section header, the light rows and the blue check mark.
  auto bar = rgb(image, 100, 40);
  // Requires only that the bar's average channel is under 110 (sum under 330), so the bar must be
  // dark without being tied to an exact colour.
  EXPECT_LT(bar[0] + bar[1] + bar[2], 3 * 110);
  // The section header pixel at (360, 58) and the row background at (200, 500) must match their
  // exact colours.
  EXPECT_EQ(rgb(image, 360, 58), (std::array<int, 3>{174, 180, 187}));
  EXPECT_EQ(rgb(image, 200, 500), (std::array<int, 3>{241, 243, 247}));
  // Finds the check mark by its image name. .at(0) throws if no such view exists, which fails the
  // test.
  ui::Rect check =
      driver.frameInWindow(driver
                               .findAll([](const ui::View& v) {
                                 return dynamic_cast<const ui::ImageView*>(&v) &&
                                        static_cast<const ui::ImageView&>(v).image() &&
                                        static_cast<const ui::ImageView&>(v).image()->name() == "tablecell_check";
                               })
                               .at(0));
  // Scans every pixel inside the check's frame in window coordinates. A single pixel with blue
  // above 200 and red below 60 is enough.
  bool blue = false;
  for (int y = int(check.minY()); y < int(check.maxY()); ++y) {
    for (int x = int(check.minX()); x < int(check.maxX()); ++x) {
      auto c = rgb(image, x, y);
      blue = blue || (c[2] > 200 && c[0] < 60);
    }
  }
  EXPECT_TRUE(blue);
  // No image fell back to the missing-image placeholder.
  EXPECT_TRUE(driver
                  .findAll([](const ui::View& v) {
                    auto* imageView = dynamic_cast<const ui::ImageView*>(&v);
                    return imageView && imageView->image() && imageView->image()->isPlaceholder();
                  })
                  .empty());
}

}  // namespace
}  // namespace quorlane
