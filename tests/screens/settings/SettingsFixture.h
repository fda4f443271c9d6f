#pragma once
// The print settings table on a headless phone inside a navigation stack,
// with one selected Wi-Fi printer offering Letter and a custom paper, and a
// host that counts the page reloads it is asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../printers/PrinterScreensFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXProfile.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/settings/PrintSettingsController.h"

namespace quorlane {

class RecordingSettingsHost : public CustomViewController, public PrintSettingsControllerDelegate {
 public:
  void printSettingsController_ReloadPreview() override { ++pageReloads; }
  int pageReloads = 0;
};

class SettingsFixture : public PrinterScreensFixture {
 public:
  SettingsFixture() {
    printer = add("10.0.0.7:9100", "_pdl-datastream._tcp.");
    printer->setPapers({paper("Letter", 2159, 2794, false), paper("Custom", 0, 0, true)});
    list().setSelectedPrinter(printer);
  }

  static std::shared_ptr<HXPaper> paper(const std::string& id, int width, int height, bool custom) {
    auto p = std::make_shared<HXPaper>();
    p->setServerId(id);
    p->setTitle(id);
    p->setWidth(width);
    p->setHeight(height);
    p->setCustom(custom);
    return p;
  }

  HXProfile& profile() { return *printer->profile(); }

  void open(int extraSection = 0) {
    host = std::make_shared<RecordingSettingsHost>();
    navigation = std::make_shared<CustomNavigationController>(host);
    showAsRoot(navigation);
    settings = PrintSettingsController::create();
    settings->setDelegate(std::static_pointer_cast<PrintSettingsControllerDelegate>(host));
    settings->setExtraSection(extraSection);
    settings->setCustomNavigationController(navigation);
    settings->tableView()->setFrame(host->view()->bounds());
    settings->tableView()->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
    host->view()->addSubview(settings->tableView());
    settle();
  }

  // Lets slides and posted work finish.
  void settle() {
    driver.runUntilIdle();
    driver.advance(1);
    driver.runUntilIdle();
  }

  void tapRow(int section, int row) {
    ASSERT_TRUE(driver.tap(*settings->tableView(), {section, row}));
    settle();
  }

  template <class T>
  std::shared_ptr<T> top() {
    return std::dynamic_pointer_cast<T>(navigation->topViewController());
  }

  // What the table shows on a row now.
  std::string shown(int section, int row) {
    auto cell = settings->tableView()->cellForRowAtIndexPath({section, row});
    return cell ? cell->detailTextLabel()->text() : "";
  }

  // The selected printer's profile as the archive holds it.
  std::shared_ptr<HXProfile> archived() {
    HXPrinterList restored;
    for (const auto& p : restored.printers()) {
      if (p->publicId() == printer->publicId()) return p->profile();
    }
    return nullptr;
  }

  std::shared_ptr<HXPrinter> printer;
  std::shared_ptr<RecordingSettingsHost> host;
  std::shared_ptr<CustomNavigationController> navigation;
  std::shared_ptr<PrintSettingsController> settings;
};

}  // namespace quorlane
