#pragma once
// Finds the printers reached without the network: Able thermal printers
// paired as Bluetooth accessories and Star printers the Star kit's search
// reports. Each becomes a Bluetooth printer record with the roll papers in
// the printer list; the session is opened for the selected Able printer.
// Main thread, except the Star search on a worker.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/accessory/Accessory.h"
#include "platform/ui/AlertView.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

class BluetoothScanner : public ui::AlertViewDelegate, public std::enable_shared_from_this<BluetoothScanner> {
 public:
  static constexpr const char* kScanFinishedNotification = "btScanFinished";
  static constexpr const char* kAbleProtocol = "com.able-systems.www";
  static constexpr const char* kIwrapProtocol = "com.bluegiga.iwrap";

  // Marks the Bluetooth printers offline, starts the Star search and adds
  // the connected Able accessories.
  void scan();
  void scanStarMicron();
  // Replaces the printer's papers with the roll papers.
  static void setPaperDetailsForPrinter(HXPrinter& printer);
  // Opens the accessory session for an Able printer, or says why it cannot.
  void setAccessoryForController(const std::shared_ptr<HXPrinter>& printer);
  // The list's Bluetooth printers, then "btScanFinished".
  void rebuildPrinters();

  const std::vector<std::shared_ptr<HXPrinter>>& thermalPrinters() const { return thermalPrinters_; }
  void setThermalPrinters(std::vector<std::shared_ptr<HXPrinter>> printers) { thermalPrinters_ = std::move(printers); }
  size_t thermalPrintersCount() const { return thermalPrinters_.size(); }
  // The identity of the printer made for an accessory at the last scan.
  std::optional<std::string> printerIdForAccessory(const accessory::Accessory& accessory) const;

  // Button 1 of the no-protocol alert opens the folder of paired printers.
  void alertView_clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

 private:
  std::vector<std::shared_ptr<accessory::Accessory>> btPrintersList_;
  std::map<std::string, std::shared_ptr<accessory::Accessory>> accessoryDictionary_;  // by printer identity
  std::vector<std::shared_ptr<HXPrinter>> thermalPrinters_;
  std::shared_ptr<ui::AlertView> alert_;
};

}  // namespace quorlane
