/*
 * Gives each printer-screen test a fresh printer list: the saved list file is deleted before the
 * list is created, so nothing carries over from an earlier run. A driver library that accepts
 * every printer is registered under codes 0 to 3. Alert messages are recorded instead of shown,
 * and each SELECTEDPRINTER_CHANGED post is counted in selectionPosts. Tests seed the list through
 * add(); the destructor takes the alert recorder out again.
 */
#pragma once
// The printer screens on a headless phone, with a fresh printer list, a
// driver library that takes every printer, and alerts recorded.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/util/AlertDisplay.h"
#include "core/util/Utils.h"
#include "platform/foundation/NotificationCenter.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/ScreenFixture.h"

namespace quorlane {

struct AcceptingLibrary : HXDriverLibrary {
  bool setDriverDetails(HXPrinter&) override { return true; }
};

// Keeps only the message; title and button text are dropped.
struct RecordingAlerts : AlertDisplay {
  void showAlert(const std::string&, const std::string& message, const std::string&) override {
    messages.push_back(message);
  }
  std::vector<std::string> messages;
};

class PrinterScreensFixture : public ScreenFixture {
 protected:
  PrinterScreensFixture() {
    std::filesystem::remove(HXPrinterList::path());
    globals.get().printerList = std::make_shared<HXPrinterList>();
    for (int code = 0; code < 4; ++code) HXDriverLibrary::registerLibrary(code, library);
    Utils::setAlertDisplay(alerts);
    observer = NotificationCenter::defaultCenter().addObserver(
        "SELECTEDPRINTER_CHANGED", nullptr, [this](const Notification&) { ++selectionPosts; });
  }
  ~PrinterScreensFixture() override { Utils::setAlertDisplay({}); }

  HXPrinterList& list() { return *globals.get().printerList; }

  // Every record is online and found by Bonjour. Its title and public id both combine the address,
  // protocol and resource path, so two queues on one host and protocol remain separate records.
  // The type defaults to 1.
  std::shared_ptr<HXPrinter> add(const std::string& address, const std::string& protocol, int32_t type = 1,
                                 const std::string& resource = "") {
    auto p = std::make_shared<HXPrinter>();
    p->setType(type);
    p->setDiscovery(HXPrinter::kDiscoveryBonjour);
    p->setAddress(address);
    p->setProtocol(protocol);
    p->setTitle(address + " " + protocol + resource);
    if (!resource.empty()) p->setResourcePath(resource);
    p->setPublicId(address + "/" + protocol + resource);
    p->setOnline(true);
    list().addPrinter(p);
    return p;
  }

  std::shared_ptr<AcceptingLibrary> library = std::make_shared<AcceptingLibrary>();
  std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
  NotificationCenter::Observer observer;
  int selectionPosts = 0;
};

}  // namespace quorlane
