/*
 * Forwards each call the Bluetooth printer list makes to the scanner given at construction. The
 * one exception is closing the accessory session, which goes to the shared session controller.
 */
#include "app/BluetoothScannerSource.h"

#include "connectivity/bluetooth/BluetoothScanner.h"
#include "connectivity/bluetooth/EADSessionController.h"

namespace quorlane {

void BluetoothScannerSource::scan() { scanner_->scan(); }

std::vector<std::shared_ptr<HXPrinter>> BluetoothScannerSource::thermalPrinters() const {
  return scanner_->thermalPrinters();
}

// This does not go through scanner_: it acts on whatever session the shared controller holds.
void BluetoothScannerSource::closeSession() { EADSessionController::sharedController()->closeSession(); }

void BluetoothScannerSource::setAccessoryForController(const std::shared_ptr<HXPrinter>& printer) {
  scanner_->setAccessoryForController(printer);
}

}  // namespace quorlane
