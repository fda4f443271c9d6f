#include "platform/kits/star/StarPrinterSearch.h"

#include "platform/kits/accessory/Accessory.h"

namespace quorlane::star {

std::vector<PortInfo> PrinterSearch::searchPrinter() {
  std::vector<PortInfo> found;
  for (const auto& accessory : accessory::AccessoryManager::connectedAccessories()) {
    const auto& maker = accessory->manufacturer();
    if (maker.substr(0, maker.find(' ')) != "Star") continue;
    found.push_back({"BT:" + accessory->name(), accessory->modelNumber()});
  }
  return found;
}

}  // namespace quorlane::star
