#pragma once
// The "server printers" rows through which the printer screens reach the
// online printing service and the cloud print service.

#include "screens/printers/SetupPrinterController.h"

namespace quorlane {

class ServerPrinterRows {
 public:
  // The set-up hub's order: the cloud print service, then the business (online service) printers.
  static SetupPrinterController::Section hubSection();
  // The printers menu's order: the online service first.
  static SetupPrinterController::Section menuSection();
};

}  // namespace quorlane
