#pragma once
// Finds Star printers this machine can reach without the network: the
// paired Bluetooth printers of the accessories folder whose maker is Star.
// Network Star printers are found by the printer scan's own port probe.

#include <string>
#include <vector>

namespace quorlane::star {

struct PortInfo {
  // "BT:" and the accessory's name, for Port::getPort().
  std::string portName;
  std::string modelName;
};

class PrinterSearch {
 public:
  // Blocking while the folder is read; any thread.
  static std::vector<PortInfo> searchPrinter();
};

}  // namespace quorlane::star
