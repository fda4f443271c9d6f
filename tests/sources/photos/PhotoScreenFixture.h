#pragma once
// A headless phone with a print manager, the application delegate for its
// modal screens, and recorded alerts: enough for a photo screen to open the
// print preview.

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PhotoPageProvider.h"
#include "screens/ScreenFixture.h"

namespace quorlane {

struct RecordedAlerts : AlertDisplay {
  void showAlert(const std::string&, const std::string& message, const std::string&) override {
    messages.push_back(message);
  }
  std::vector<std::string> messages;
};

class PhotoScreenFixture : public ScreenFixture {
 protected:
  PhotoScreenFixture() {
    registerPrintServices();
    globals.get().printManager = manager;
    Utils::setAlertDisplay(alerts);
  }
  ~PhotoScreenFixture() override { Utils::setAlertDisplay(nullptr); }

  // The photo cache of the provider the print manager was last given.
  std::shared_ptr<PhotoCache> printedPhotos() {
    driver.runUntilIdle();
    auto provider = std::dynamic_pointer_cast<PhotoPageProvider>(manager->pageProvider());
    return provider ? provider->photoCache() : nullptr;
  }

  std::shared_ptr<PrintManager> manager = std::make_shared<PrintManager>();
  std::shared_ptr<RecordedAlerts> alerts = std::make_shared<RecordedAlerts>();
};

}  // namespace quorlane
