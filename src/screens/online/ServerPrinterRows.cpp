#include "screens/online/ServerPrinterRows.h"

#include "screens/online/GooglePrintersController.h"
#include "screens/online/HXInetPrintersController.h"

namespace quorlane {

namespace {
constexpr const char* kSectionTitle = "printers.server-printers";

SetupPrinterController::Row googleRow() {
  return {"main_menu_cloud", "printers.google-printers", [] { return std::make_shared<GooglePrintersController>(); }};
}
}  // namespace

SetupPrinterController::Section ServerPrinterRows::hubSection() {
  return {kSectionTitle,
          {googleRow(),
           {"main_menu_recent", "printers.business-printers",
            [] { return std::make_shared<HXInetPrintersController>(); }}}};
}

SetupPrinterController::Section ServerPrinterRows::menuSection() {
  return {kSectionTitle,
          {{"main_menu_recent", "printers.server-printers", [] { return std::make_shared<HXInetPrintersController>(); }},
           googleRow()}};
}

}  // namespace quorlane
