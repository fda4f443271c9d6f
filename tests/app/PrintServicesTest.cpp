/*
 * Checks what registerPrintServices wires up. The first test asks JobSenderRegistry for a sender
 * of each printer kind and checks the class it gets, that the None kind gets no sender, and that
 * the Ipp and Wsd kinds give their shared instance. The second test asks PrintScreenMaker for a
 * preview and a status view and checks their types and contents.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "app/PrintServices.h"
#include "connectivity/senders/BJNPJobSender.h"
#include "connectivity/senders/BluetoothJobSender.h"
#include "connectivity/senders/GoogleJobSender.h"
#include "connectivity/senders/InetJobSender.h"
#include "connectivity/senders/IppJobSender.h"
#include "connectivity/senders/LpdJobSender.h"
#include "connectivity/senders/PtpJobSender.h"
#include "connectivity/senders/SmbJobSender.h"
#include "connectivity/senders/StarMicronJobSender.h"
#include "connectivity/senders/WSDJobSender.h"
#include "connectivity/senders/WiFiJobSender.h"
#include "core/Globals.h"
#include "printing/manager/FakePageProvider.h"
#include "printing/manager/JobSenderRegistry.h"
#include "printing/manager/PrintScreenMaker.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/views/PrintStatusView.h"

namespace quorlane {
namespace {

TEST(PrintServicesTest, EveryKindOfPrinterGetsItsOwnSender) {
  ScopedGlobals scoped;
  // Registration comes before any makeSender call, so each lookup below goes through what it set
  // up.
  registerPrintServices();
  using Kind = JobSenderKind;
  const std::pair<Kind, std::type_index> cases[] = {
      {Kind::Raw, typeid(WiFiJobSender)},
      {Kind::Lpd, typeid(LpdJobSender)},
      {Kind::Ipp, typeid(IppJobSender)},
      {Kind::Bjnp, typeid(BJNPJobSender)},
      {Kind::Wsd, typeid(WSDJobSender)},
      {Kind::StarMicron, typeid(StarMicronJobSender)},
      {Kind::Bluetooth, typeid(BluetoothJobSender)},
      {Kind::Smb, typeid(SmbJobSender)},
      {Kind::Ptp, typeid(PtpJobSender)},
      {Kind::Inet, typeid(InetJobSender)},
      {Kind::Google, typeid(GoogleJobSender)},
  };
  // Each pair is a kind and the sender class it must produce; the kind's number is printed on
  // failure so the bad case can be told apart.
  for (const auto& [kind, type] : cases) {
    auto sender = JobSenderRegistry::makeSender(kind);
    ASSERT_NE(sender, nullptr) << static_cast<int>(kind);
    // typeid on the pointee names the object's own class rather than the pointer's, so a sender of
    // the wrong subclass fails here.
    EXPECT_EQ(std::type_index(typeid(*sender)), type) << static_cast<int>(kind);
  }
  // None is the one kind with no transport, so the registry must hand back null rather than a
  // default sender.
  EXPECT_EQ(JobSenderRegistry::makeSender(Kind::None), nullptr);
  // The upload transports keep one sender for the process.
  EXPECT_EQ(JobSenderRegistry::makeSender(Kind::Ipp), IppJobSender::sharedInstance());
  EXPECT_EQ(JobSenderRegistry::makeSender(Kind::Wsd), WSDJobSender::sharedInstance());
}

TEST(PrintServicesTest, ThePreviewShowsTheContentInTheNavigationContainer) {
  registerPrintServices();
  auto maker = PrintScreenMaker::shared();
  ASSERT_NE(maker, nullptr);
  auto provider = std::make_shared<test::FakePageProvider>();
  // The preview must come back wrapped in the navigation container; any other controller casts to
  // null and stops the test.
  auto navigation = std::dynamic_pointer_cast<CustomNavigationController>(maker->makePreview(provider));
  ASSERT_NE(navigation, nullptr);
  auto* preview = dynamic_cast<PrintPreviewController*>(navigation->rootViewController().get());
  ASSERT_NE(preview, nullptr);
  // Pointer equality: the preview holds the very provider it was given.
  EXPECT_EQ(preview->pageProvider(), provider);
  EXPECT_NE(std::dynamic_pointer_cast<PrintStatusView>(maker->makeStatus()), nullptr);
}

}  // namespace
}  // namespace quorlane
