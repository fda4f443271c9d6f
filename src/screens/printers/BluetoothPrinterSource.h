#pragma once
// What the Bluetooth printer list needs of Bluetooth discovery: a scan that
// ends with "btScanFinished", the Bluetooth printers it knows, and the
// accessory session of the printer being selected. Start-up installs the
// scanner that provides it; without one the list is not offered.

#include <memory>
#include <vector>

namespace quorlane {

class HXPrinter;

class BluetoothPrinterSource {
 public:
  virtual ~BluetoothPrinterSource() = default;
  virtual void scan() = 0;
  virtual std::vector<std::shared_ptr<HXPrinter>> thermalPrinters() const = 0;
  // Closes the open accessory session, if any.
  virtual void closeSession() = 0;
  // Opens a session to the accessory `printer` stands for.
  virtual void setAccessoryForController(const std::shared_ptr<HXPrinter>& printer) = 0;

  static std::shared_ptr<BluetoothPrinterSource> shared();
  static void setShared(std::shared_ptr<BluetoothPrinterSource> source);
};

}  // namespace quorlane
