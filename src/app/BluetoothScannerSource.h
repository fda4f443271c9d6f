#pragma once
// Offers the Bluetooth scanner and the accessory session to the Bluetooth
// printer list, which knows them only as a printer source.

#include <memory>
#include <vector>

#include "screens/printers/BluetoothPrinterSource.h"

namespace quorlane {

class BluetoothScanner;

class BluetoothScannerSource : public BluetoothPrinterSource {
 public:
  explicit BluetoothScannerSource(std::shared_ptr<BluetoothScanner> scanner) : scanner_(std::move(scanner)) {}

  void scan() override;
  std::vector<std::shared_ptr<HXPrinter>> thermalPrinters() const override;
  void closeSession() override;
  void setAccessoryForController(const std::shared_ptr<HXPrinter>& printer) override;

 private:
  std::shared_ptr<BluetoothScanner> scanner_;
};

}  // namespace quorlane
