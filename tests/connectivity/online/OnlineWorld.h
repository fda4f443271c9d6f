/*
 * Each fake is made on its first call and never deleted, so one instance serves every test in the
 * program; cloud() makes the certificates before the service that takes them. OnlineWorld::SetUp
 * resets the online fake and deletes the settings and printer-list files. It then fills the scoped
 * globals with new Settings pointed at that fake, a new printer list and the fixture's provider,
 * profile and print manager. RecordingDelegate turns each provider callback into a line that tests
 * check in order, and waitForCalls turns the main run loop until enough lines have come.
 */
#pragma once
// What the online-service tests share: the fakes, started once per program,
// and process-wide references pointing at them, with a fresh settings file,
// printer list and session per test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "connectivity/online/HXUserProfile.h"
#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "core/util/XmlElement.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "support/FakeCloudPrintService.h"
#include "support/FakeDesktopClient.h"
#include "support/FakeOnlineService.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

// Made once and never deleted, so it keeps serving, at the same address, across every test and
// fixture in the program.
inline FakeOnlineService& fakeService() {
  static auto* service = new FakeOnlineService();
  return *service;
}

inline FakeDesktopClient& fakeDesktopClient() {
  static auto* client = new FakeDesktopClient();
  return *client;
}

// The authority and certificate of the cloud print service, which serves
// HTTPS only.
inline TestCertificates& certificates() {
  static auto* made = new TestCertificates();
  return *made;
}

inline FakeCloudPrintService& cloud() {
  // certificates() is called first, so the authority exists before the service that serves with
  // it.
  static auto* service = new FakeCloudPrintService(certificates());
  return *service;
}

// Hears every callback as one line ("LoginFinished", "Error: text", ...).
class RecordingDelegate : public InetProviderDelegate {
 public:
  // One entry per callback, in the order the callbacks came; nothing clears it, so a delegate is
  // used for one exchange.
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<HXPrinter>> printers;
  std::shared_ptr<XmlElement> ptpPrinters;
  std::string ptpUrl;

  void inetProvider_LoginFinished() override { calls.push_back("LoginFinished"); }
  void inetProvider_LogoutFinished() override { calls.push_back("LogoutFinished"); }
  void inetProvider_UpdateProfileFinished() override { calls.push_back("UpdateProfileFinished"); }
  void inetProvider_ChangePrintersFinished(const std::shared_ptr<HXPrinter>& printer) override {
    calls.push_back("ChangePrintersFinished");
    // Replaced, not appended: only the latest Change or Search result is kept.
    printers = {printer};
  }
  void inetProvider_SearchPrintersFinished(const std::vector<std::shared_ptr<HXPrinter>>& found) override {
    calls.push_back("SearchPrintersFinished");
    printers = found;
  }
  void inetProvider_PtpPrintersFinished(const std::shared_ptr<XmlElement>& list, const std::string& url) override {
    calls.push_back("PtpPrintersFinished");
    ptpPrinters = list;
    ptpUrl = url;
  }
  void inetProvider_BusinessPrintersPasswordRecoveryFinished() override { calls.push_back("PasswordRecoveryFinished"); }
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override { calls.push_back("Error: " + message); }

  bool waitForCalls(size_t count = 1, std::chrono::seconds limit = std::chrono::seconds(10)) {
    // Turns the main run loop until `count` lines have come or `limit` passes; tests assert on the
    // result, so a time-out fails the test rather than hanging it.
    return RunLoop::main().runUntil([&] { return calls.size() >= count; }, limit);
  }
};

class OnlineWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeService().reset();
    // The files are removed before Settings and HXPrinterList are made, so neither loads what an
    // earlier test stored.
    std::filesystem::remove(Settings::path());
    std::filesystem::remove(HXPrinterList::path());
    auto& g = scope_.get();
    g.settings = std::make_shared<Settings>();
    // The token lives in the password store, which outlives the file.
    g.settings->setServerToken(std::nullopt);
    g.settings->setQfbServer(fakeService().address());
    g.printerList = std::make_shared<HXPrinterList>();
    // The same provider, profile and manager objects are installed again each time SetUp runs, so
    // a test that calls SetUp again keeps their state and must reset their counters itself.
    g.inetProvider = provider_;
    g.userProfile = profile_;
    g.printManager = manager_;
  }

  // Lets the run loop settle: late replies of cancelled requests, if any.
  static void settle() { RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300)); }

  std::shared_ptr<HXPrinter> selectServicePrinter(const std::string& publicId, bool encrypt) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setType(HXPrinter::kTypeInet);
    printer->setPublicId(publicId);
    printer->setTitle("Service Printer");
    printer->setOnline(true);
    scope_.get().printerList->addPrinter(printer);
    scope_.get().printerList->setSelectedPrinter(printer);
    // The encryption flag is set on the printer's profile after the printer is listed and
    // selected.
    printer->profile()->setEncryptIfPossible(encrypt);
    return printer;
  }

  ScopedGlobals scope_;
  std::shared_ptr<InetProvider> provider_ = std::make_shared<InetProvider>();
  std::shared_ptr<HXUserProfile> profile_ = std::make_shared<HXUserProfile>();
  std::shared_ptr<TestPrintManager> manager_ = std::make_shared<TestPrintManager>();
};

}  // namespace quorlane::test
