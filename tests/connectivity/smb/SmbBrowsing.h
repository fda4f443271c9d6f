#pragma once
// What the SMB tests share: a delegate that records what a browser tells it,
// a directory reader that plays a scripted network (workgroup and server
// browsing rest on NetBIOS, which loopback cannot carry), and a driver
// library that knows one printer model.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/discovery/SMBDirectoryReader.h"
#include "connectivity/discovery/SMBDiscover.h"
#include "connectivity/smb/SMBAuth.h"
#include "connectivity/smb/SMBContext.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"
#include "screens/printers/SMBAlertView.h"

namespace quorlane::test {

// Knows the driver of "HP LaserJet 400" only: a share of another name asks
// for the model.
struct OneModelLibrary : HXDriverLibrary {
  bool setDriverDetails(HXPrinter& printer) override { return printer.title() == "HP LaserJet 400"; }
};

class RecordingSmbDelegate : public SMBDiscoverDelegate {
 public:
  struct Answer {
    std::string path;  // the browser's listing path when it answered
    std::optional<std::vector<SMBItem>> items;
    std::optional<SMBDiscoverError> error;
  };

  void smbDiscover_getItems(SMBDiscover& discover, const std::vector<SMBItem>& items) override {
    record({discover.listingPath(), items, std::nullopt});
  }
  void smbDiscover_didFailWithError(SMBDiscover& discover, const SMBDiscoverError& error) override {
    record({discover.listingPath(), std::nullopt, error});
  }
  // Asks as the screens do: with the login form.
  void smbDiscover_askForLogin(SMBDiscover&, const std::string& title, const std::string& message,
                               SMBLoginAnswer answer, SMBLoginCancel cancel) override {
    EXPECT_TRUE(isMainThread());
    alerts.push_back(SMBAlertView::initLoginAlertWithTitle(title, message, std::move(answer), std::move(cancel)));
  }
  void smbDiscover_selectedPrinter(SMBDiscover&, const std::shared_ptr<HXPrinter>& printer) override {
    printers.push_back(printer);
  }
  void smbDiscover_selectPrinterDidFail(SMBDiscover&, const SMBDiscoverError& error) override {
    selectFailures.push_back(error);
  }

  std::vector<Answer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  // Turns the main loop until `count` answers or alerts in all have come.
  bool waitFor(size_t count, std::chrono::seconds limit = std::chrono::seconds(15)) {
    return RunLoop::main().runUntil([&] { return answers().size() + alerts.size() >= count; }, limit);
  }

  std::vector<std::shared_ptr<SMBAlertView>> alerts;  // main thread
  std::vector<std::shared_ptr<HXPrinter>> printers;
  std::vector<SMBDiscoverError> selectFailures;

 private:
  void record(Answer answer) {
    {
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(answer));
    }
    // Wakes a main loop waiting for it.
    dispatch::main([] {});
  }

  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
};

// A network in a table: each path answers its entries, or an error number.
// A path with a login answers EACCES unless the context carries that login.
class ScriptedNetwork : public SMBDirectoryReader {
 public:
  struct Node {
    std::vector<Entry> entries;
    int error = 0;
    std::optional<std::pair<std::string, std::string>> login;  // user, password
  };

  Listing list(SMBContext& context, const std::string& path) override {
    if (beforeList) beforeList();
    std::lock_guard lock(mutex_);
    visited_.push_back(path);
    auto node = nodes.find(path);
    if (node == nodes.end()) return {ENOENT, {}};
    if (node->second.login) {
      auto auth = context.userData();
      if (!auth || auth->username() != node->second.login->first || auth->password() != node->second.login->second)
        return {EACCES, {}};
    }
    return {node->second.error, node->second.error ? std::vector<Entry>{} : node->second.entries};
  }

  std::vector<std::string> visited() const {
    std::lock_guard lock(mutex_);
    return visited_;
  }

  // Runs on the browser's queue before each listing; a test may block there.
  std::function<void()> beforeList;
  // Set up before browsing.
  void add(const std::string& path, std::vector<Entry> entries) { nodes[path] = {std::move(entries), 0, std::nullopt}; }
  void fail(const std::string& path, int error) { nodes[path] = {{}, error, std::nullopt}; }
  void lock(const std::string& path, std::vector<Entry> entries, const std::string& user, const std::string& password) {
    nodes[path] = {std::move(entries), 0, std::make_pair(user, password)};
  }

 private:
  std::map<std::string, Node> nodes;
  mutable std::mutex mutex_;
  std::vector<std::string> visited_;
};

}  // namespace quorlane::test
