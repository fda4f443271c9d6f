#pragma once
// The Wi-Fi printers screen: starts a discovery scan, shows a search label
// with a spinner until the scan ends, and lists the network printers,
// refreshed whenever discovery reports new ones.

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/printers/WifiPrintersSource.h"

namespace quorlane {

namespace ui {
class ActivityIndicatorView;
class Label;
}  // namespace ui

class WiFiPrintersController : public CustomTableViewController, public WifiPrintersSourceDelegate {
 public:
  ~WiFiPrintersController() override;

  const std::shared_ptr<WifiPrintersSource>& source() const { return source_; }
  const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }
  // Null once the scan ended.
  const std::shared_ptr<ui::Label>& searchLabel() const { return searchLabel_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& indicator() const { return indicator_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  // Main thread: the observers hop there before calling these.
  void wifiScanner_UpdatedPrinters(const Notification& notification);
  void wifiScanner_EndSearch();

 private:
  void showPrinters();

  std::shared_ptr<WifiPrintersSource> source_;
  std::shared_ptr<ui::Label> emptyLabel_;
  std::shared_ptr<ui::Label> searchLabel_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  gfx::Size textSize_;
  NotificationCenter::Observer updatedObserver_;
  NotificationCenter::Observer endSearchObserver_;
};

}  // namespace quorlane
