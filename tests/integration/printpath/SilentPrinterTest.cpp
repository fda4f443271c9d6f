// A print from the preview to a network printer that accepts the connection
// and never answers: the status stays usable, and its Cancel ends the job at
// once, lets the connection go and leaves no spool behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppDelegate.h"
#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/views/PrintStatusView.h"
#include "support/MisbehavingPeer.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

TEST(SilentPrinterTest, CancelEndsAJobToAPrinterThatNeverAnswers) {
  // Declared first, so it is destroyed last, after the driver, peer, folder and delegate declared
  // below it that reach the globals.
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  test::MisbehavingPeer printer(test::MisbehavingPeer::Mode::Silent);
  test::TempDir outside;
  auto document = outside.path() / "Two pages.pdf";
  // Two pages, so the thumbnail wait below can count to 2.
  ASSERT_TRUE(test::writeBarsPdf(document, 2));

  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  auto ipp = std::make_shared<HXPrinter>();
  ipp->setType(HXPrinter::kTypeWiFi);
  ipp->setProtocol("_ipp._tcp.");
  ipp->setAddress(printer.address());
  ipp->setResourcePath("ipp/print");
  ipp->setTitle("Silent printer");
  ipp->setOnline(true);
  // The same composed name goes on the printer here and on its profile below, after the printer
  // has been added and selected, so the two agree.
  auto driverName = HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "pcl-g_5e", "Generic PCL 5e");
  ipp->setDriver(driverName);
  // Gutenprint must accept the driver's details before the printer is listed; the test stops if it
  // refuses.
  ASSERT_TRUE(globals().gutenprint->setDriverDetails(*ipp));
  globals().printerList->addPrinter(ipp);
  globals().printerList->setSelectedPrinter(ipp);
  ipp->profile()->setDriver(driverName);

  ASSERT_TRUE(delegate->openDocument(document));
  // One step lets the preview come up. Each cast below is checked, so a wrong screen stops the
  // test instead of dereferencing null.
  driver.advance(1);
  auto* modal = dynamic_cast<ModalViewController*>(delegate->topModalController());
  ASSERT_NE(modal, nullptr);
  auto* navigation = dynamic_cast<CustomNavigationController*>(modal->contentController().get());
  ASSERT_NE(navigation, nullptr);
  auto* preview = dynamic_cast<PrintPreviewController*>(navigation->topViewController().get());
  ASSERT_NE(preview, nullptr);
  // Printing waits until both thumbnails are drawn, so the tap below reaches a preview that has
  // its pages.
  ASSERT_TRUE(driver.waitFor([&] { return preview->thumbnailsDrawn() == 2; }, 30));
  std::optional<ValueDict> finished;
  // Registered before the tap, so a finish posted at once is still caught. The observer is
  // declared after `finished` and so is destroyed before it; the lambda writes to `finished` by
  // reference.
  auto observer = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kPrintFinishedNotification, nullptr, [&](const Notification& note) { finished = note.userInfo; });
  ASSERT_TRUE(driver.tap(localized("button.print")));
  auto status = std::dynamic_pointer_cast<PrintStatusView>(globals().printManager->status());
  ASSERT_NE(status, nullptr);
  // The printer has the connection and says nothing.
  ASSERT_TRUE(driver.waitFor([&] { return printer.connections() >= 1; }, 30));
  // One more step after the connection opens gives the job a chance to end on its own, which it
  // must not do.
  driver.advance(1);
  EXPECT_FALSE(finished.has_value());

  // The status counts as shown once it has a superview.
  ASSERT_TRUE(driver.waitFor([&] { return status->superview() != nullptr; }, 10)) << "the status shows";
  EXPECT_EQ(status->cancelButton()->currentTitle(), localized("button.cancel"));
  ASSERT_TRUE(driver.tap(status->cancelButton().get()));
  ASSERT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 5)) << "Cancel ends the wait";
  EXPECT_TRUE(driver.waitFor([&] { return status->superview() == nullptr; }, 5));
  // Beyond the job ending, the program itself must close the socket, and no spool file may remain
  // in the temp folder.
  EXPECT_TRUE(driver.waitFor([&] { return printer.allClosedByClient(); }, 5)) << "the connection is let go";
  EXPECT_FALSE(std::filesystem::exists(Paths::temp() / "print.job"));
  // The preview is in front again and takes the next tap.
  EXPECT_NE(driver.find(localized("button.print")), nullptr);
}

}  // namespace
}  // namespace quorlane
