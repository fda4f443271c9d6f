/*
 * Turns each printer-list request of the Wi-Fi scan into a call on the global online client with a
 * fresh lookup as its delegate, and passes that call's result or error back to the scan while the
 * scan still exists.
 */
#include "connectivity/online/PtpPrintersLookup.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"

namespace quorlane {

WiFiScanner::PtpPrintersRequest PtpPrintersLookup::request() {
  return [](const std::string& address, std::weak_ptr<WiFiScanner> scanner) {
    // With no online client, no request starts and the scan hears nothing for that address.
    if (auto provider = globals().inetProvider) {
      provider->startPtpPrinters(std::make_shared<PtpPrintersLookup>(std::move(scanner)), address);
    }
  };
}

void PtpPrintersLookup::inetProvider_PtpPrintersFinished(const std::shared_ptr<XmlElement>& printers,
                                                         const std::string& url) {
  if (auto scanner = scanner_.lock()) scanner->inetProvider_PtpPrintersFinished(printers, url);
}

void PtpPrintersLookup::inetProvider_Error(const std::string& message) {
  if (auto scanner = scanner_.lock()) scanner->inetProvider_Error(message);
}

}  // namespace quorlane
