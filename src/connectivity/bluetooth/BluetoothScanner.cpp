/*
 * Builds and refreshes the Bluetooth printer records of the shared printer list. scan marks every
 * Bluetooth printer offline and starts the Star search on a worker. It then turns each connected
 * accessory whose manufacturer's first word is "Able" into an online record and remembers the
 * accessory under that record's identity. Both paths end in rebuildPrinters, which copies the
 * list's Bluetooth printers and posts the scan-finished notification, so one scan can post more
 * than once. setAccessoryForController uses the remembered accessories to open the shared session,
 * or shows an alert when the printer has no protocol.
 */
#include "connectivity/bluetooth/BluetoothScanner.h"

#include <algorithm>

#include "connectivity/bluetooth/EADSessionController.h"
#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/star/StarPrinterSearch.h"
#include "platform/ui/Application.h"
#include "printing/drivers/StarPrint.h"
#include "printing/model/HXPrinterList.h"

namespace quorlane {

namespace {
// Every Bluetooth printer takes a 58 mm roll, printed 150 points wide.
constexpr int32_t kDisplayWidthPoints = 164;
constexpr int32_t kWidthPoints = 150;
// Each roll row becomes one paper through StarPrint::rollPaper with the widths above; the order
// here is the order of the printer's papers.
constexpr StarPrint::RollRow kRolls[] = {
    {"paper_id_roll1", "2x2 inch (58mm x 50mm)", 124, 124},   {"paper_id_roll2", "2x3 inch (58mm x 80mm)", 230, 230},
    {"paper_id_roll3", "2x5 inch (58mm x 125mm)", 360, 360},  {"paper_id_roll4", "2x7 inch (58mm x 180mm)", 504, 504},
    {"paper_id_roll5", "2x9 inch (58mm x 228mm)", 648, 648},  {"paper_id_roll6", "2x11 inch (58mm x 280mm)", 792, 792},
    {"paper_id_roll7", "2x22 inch (58mm x 560mm)", 792, 1584},
};

constexpr std::string_view kAccessoryPrefix = "BT:";

// "Able Systems" gives "Able"; text without a space is returned whole.
std::string firstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

// A paired printer, known by its accessory ("BT:" and the accessory's name):
// two printers of one model are two printers. Earlier versions knew it by
// its model alone.
std::shared_ptr<HXPrinter> bluetoothRecord(const std::string& title, const std::string& accessoryName) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setTitle(title);
  printer->setDescription(accessoryName);
  // The identity is "BT:" followed by the accessory name, the same form for Able and Star
  // printers, and it is the key of accessoryDictionary_.
  printer->setPublicId(std::string(kAccessoryPrefix) + accessoryName);
  // The former identity is set to the title.
  printer->setFormerPublicId(title);
  printer->setType(HXPrinter::kTypeBluetooth);
  printer->setDiscovery(HXPrinter::kDiscoveryBluetooth);
  printer->setOnline(true);
  // Every record gets the same roll papers, whatever its model.
  BluetoothScanner::setPaperDetailsForPrinter(*printer);
  return printer;
}
}  // namespace

void BluetoothScanner::setPaperDetailsForPrinter(HXPrinter& printer) {
  HXPrinter::Papers papers;
  for (const auto& row : kRolls) papers.push_back(StarPrint::rollPaper(row, kDisplayWidthPoints, kWidthPoints));
  printer.setPapers(std::move(papers));
}

void BluetoothScanner::scan() {
  auto list = globals().printerList;
  if (list) {
    for (const auto& printer : list->printers()) {
      // Printers found again below come back online; those not found stay offline.
      if (printer->type() == HXPrinter::kTypeBluetooth) printer->setOnline(false);
    }
  }
  scanStarMicron();
  btPrintersList_ = accessory::AccessoryManager::connectedAccessories();
  // With no connected accessories the list is still rebuilt and the notification still posted,
  // while the Star search runs on.
  if (btPrintersList_.empty()) {
    rebuildPrinters();
    return;
  }
  accessoryDictionary_.clear();
  for (const auto& accessory : btPrintersList_) {
    if (firstWord(accessory->manufacturer()) == "Able") {
      auto printer =
          bluetoothRecord(firstWord(accessory->manufacturer()) + " " + accessory->modelNumber(), accessory->name());
      printer->setHasLandscape(true);
      const auto& protocols = accessory->protocolStrings();
      // When any of the accessory's protocols is one of the two known ones, its first protocol is
      // taken. An accessory with neither gets no protocol, and setAccessoryForController then
      // shows the alert instead of opening a session.
      if (std::find_if(protocols.begin(), protocols.end(), [](const std::string& p) {
            return p == kAbleProtocol || p == kIwrapProtocol;
          }) != protocols.end()) {
        printer->setProtocol(protocols.front());
      }
      accessoryDictionary_[*printer->publicId()] = accessory;
      // Without a list the new record itself is used; with one, the record that addPrinter returns
      // is used and compared with the selected printer.
      auto listed = list ? list->addPrinter(printer) : printer;
      // The session is opened only for the selected printer and only when none is open, so a scan
      // never replaces a running session.
      if (list && listed == list->selectedPrinter() && !EADSessionController::sharedController()->sessionIsOpen()) {
        setAccessoryForController(listed);
      }
    }
    rebuildPrinters();
  }
}

void BluetoothScanner::scanStarMicron() {
  std::weak_ptr<BluetoothScanner> weakSelf = weak_from_this();
  dispatch::global([weakSelf] {
    // The search blocks, so it runs on a global queue; its results are applied on the main thread.
    auto ports = star::PrinterSearch::searchPrinter();
    dispatch::main([weakSelf, ports = std::move(ports)] {
      auto self = weakSelf.lock();
      // A scanner released in the meantime drops the results.
      if (!self) return;
      auto list = globals().printerList;
      for (const auto& port : ports) {
        std::string accessoryName = port.portName;
        // "BT:X" becomes "X", so the record's identity is "BT:X" again, the form Able records use;
        // the full port name stays as the address.
        if (accessoryName.starts_with(kAccessoryPrefix)) accessoryName.erase(0, kAccessoryPrefix.size());
        auto printer = bluetoothRecord(port.modelName, accessoryName);
        printer->setAddress(port.portName);
        printer->setHasLandscape(false);
        if (list) list->addPrinter(printer);
      }
      self->rebuildPrinters();
    });
  });
}

void BluetoothScanner::rebuildPrinters() {
  thermalPrinters_.clear();
  if (auto list = globals().printerList) {
    // Printers of Bluetooth type are taken whether online or not, so offline ones stay in the
    // result.
    for (const auto& printer : list->printers()) {
      if (printer->type() == HXPrinter::kTypeBluetooth) thermalPrinters_.push_back(printer);
    }
  }
  NotificationCenter::defaultCenter().post(kScanFinishedNotification, nullptr);
}

std::optional<std::string> BluetoothScanner::printerIdForAccessory(const accessory::Accessory& accessory) const {
  for (const auto& [printerId, known] : accessoryDictionary_) {
    // A match is by object or by name; when several match, the first identity in key order wins.
    if (known.get() == &accessory || known->name() == accessory.name()) return printerId;
  }
  return std::nullopt;
}

void BluetoothScanner::setAccessoryForController(const std::shared_ptr<HXPrinter>& printer) {
  if (auto protocol = printer->protocol()) {
    // A printer without an identity looks up the empty key; when no accessory is remembered, the
    // session is set up with null.
    auto found = accessoryDictionary_.find(printer->publicId().value_or(""));
    auto controller = EADSessionController::sharedController();
    controller->setupControllerForAccessory(found == accessoryDictionary_.end() ? nullptr : found->second, *protocol);
    controller->openSession();
    return;
  }
  // This is reached when the printer has no protocol: the alert has OK plus a second button at
  // index 1, handled below.
  alert_ = std::make_shared<ui::AlertView>(localized("printers.bluetooth.conn.err"),
                                           localized("printers.bluetooth.conn.desc"), weak_from_this(),
                                           localized("button.ok"),
                                           std::vector<std::string>{localized("printers.remote.server.title")});
  alert_->show();
}

void BluetoothScanner::alertView_clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  // Only the second button acts, opening the paired-printer folder as a file URL; OK only closes
  // the alert.
  if (buttonIndex == 1) ui::Application::shared().openURL("file://" + accessory::AccessoryManager::folder().string());
}

}  // namespace quorlane
