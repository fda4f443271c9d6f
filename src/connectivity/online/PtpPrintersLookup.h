#pragma once
// Carries the Wi-Fi scan's printer-list requests to the desktop print
// clients it finds, and their answers back to the scan.

#include <memory>
#include <string>

#include "connectivity/discovery/WiFiScanner.h"
#include "connectivity/online/InetProviderDelegate.h"

namespace quorlane {

class PtpPrintersLookup : public InetProviderDelegate {
 public:
  explicit PtpPrintersLookup(std::weak_ptr<WiFiScanner> scanner) : scanner_(std::move(scanner)) {}

  // The request the scan makes for every client it finds, through the
  // process-wide online-service client.
  static WiFiScanner::PtpPrintersRequest request();

  void inetProvider_PtpPrintersFinished(const std::shared_ptr<XmlElement>& printers, const std::string& url) override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override;

 private:
  std::weak_ptr<WiFiScanner> scanner_;
};

}  // namespace quorlane
