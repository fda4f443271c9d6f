#pragma once
// Finds printers on the local network. One scan is a 32-second cycle: the
// discovery methods start one after another on a 3-second phase timer, their
// results become printer records in the process-wide printer list, printers
// typed in by address are checked again, and the cycle ends with
// "WIFISCANNER_UPDATEDPRINTERS" and "endSearch". The DNS-SD browsers keep
// running after their first report and update their printers at any time.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/discovery/BJNPDiscovery.h"
#include "connectivity/discovery/NetServices.h"
#include "connectivity/discovery/SnmpDiscovery.h"
#include "connectivity/discovery/WSDDiscovery.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/kits/star/StarPort.h"

namespace quorlane {

class HXPrinter;
class HXPrinterList;
class XmlElement;

class WiFiScanner : public NetServicesDelegate,
                    public SnmpDiscoveryDelegate,
                    public BJNPDiscoveryDelegate,
                    public WSDDiscoveryDelegate,
                    public std::enable_shared_from_this<WiFiScanner> {
 public:
  using BrowserFactory = std::function<std::shared_ptr<net::DnsSdBrowser>()>;
  // Asks a desktop client at "host:port" for its printer list; the answer
  // comes back through inetProvider_PtpPrintersFinished or inetProvider_Error.
  using PtpPrintersRequest = std::function<void(const std::string& address, std::weak_ptr<WiFiScanner> delegate)>;

  // The browsers, the SNMP discoverer and the collections; `browsers` makes
  // the DNS-SD browsers (default: the Avahi daemon's).
  static std::shared_ptr<WiFiScanner> create(BrowserFactory browsers = nullptr);
  ~WiFiScanner() override;

  // Starts a discovery cycle; ignored while one runs.
  void scan();
  bool runningScan() const { return runningScan_; }
  int scanCounter() const { return scanCounter_; }

  // Looks at the selected printer's own port at once, outside the cycle's
  // phases: a stored printer is ready as soon as it answers. A WS-Print
  // printer is looked at on its web service's port, a BJNP printer on its
  // TCP port; printers not on the network wait for their own kind of
  // look. The check ends with "PRINTER_CHECKED".
  void checkSelectedPrinter();

  // Probes a typed host (IPv4 text) from a background thread: 0 a printer was
  // found and added, 1 a printer at that host is already known, 2 nothing
  // usable answered. `chosen` is the selection when the user asked (none:
  // no printer): the added printer is selected only while it still is, so
  // a printer the user chose during the probe stays chosen.
  int detectPrinterAtHost(const std::string& host, const std::shared_ptr<HXPrinter>& chosen);

  // Posts "WIFISCANNER_UPDATEDPRINTERS".
  void updatedPrinters();

  // Record builders of the DNS-SD, desktop-client and SNMP reports.
  void updateWifiPrinters(NetServices& browser);
  void updatePtpPrinters(NetServices& browser);
  void inetProvider_PtpPrintersFinished(const std::shared_ptr<XmlElement>& printers, const std::string& url);
  void inetProvider_Error(const std::string& message);

  // Results of the BJNP and WS-Discovery discoverers.
  void bjnpDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string& host) override;
  void wsdDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string& host) override;

  // The first listed printer whose address is "host:...".
  std::shared_ptr<HXPrinter> existingPrinterAtHost(const std::string& host) const;
  // Whether a TCP connection to the socket address opens within 1.0 s; none: false.
  static bool canReachAddress(const std::optional<Bytes>& socketAddress);
  // The LPD port, else the raw port, else 0.
  static int findOpenPortAtHost(const std::string& host);
  // What the Star printer at `host` says of itself, when its port opens;
  // blocks for up to two attempts of 10 s.
  static std::optional<star::FirmwareInformation> findStarMicronPortAtHost(const std::string& host);

  void setPtpPrintersRequest(PtpPrintersRequest request) { ptpPrintersRequest_ = std::move(request); }
  SnmpDiscovery& snmpDiscovery() { return *snmpDiscovery_; }
  NetServices& browser(const std::string& type) const;
  // Typed-address printers waiting for the online check.
  size_t pendingOnlineChecks() const;

  // NetServicesDelegate
  void netServicesFinished(NetServices& browser) override;
  void netServices_error(NetServices& browser, const std::string& message) override;
  // SnmpDiscoveryDelegate
  bool snmpDiscovery_NeedToResolvePrinter(const std::optional<std::string>& sysName, const std::string& host) override;
  void snmpDiscovery_ResolvedPrinter(const SnmpRecord& record, const std::string& host) override;

 private:
  WiFiScanner() = default;
  void scanWithTimer();
  void notifyOfflineSnmpPrinters();
  void setOnline(bool online, const std::function<bool(const HXPrinter&)>& which);
  // Takes printers offline before their discovery method asks again; the
  // selected one among them is looked at directly instead.
  void takeOffline(const std::function<bool(const HXPrinter&)>& which);
  void startOnlineCheck();
  void onlineCheckThread();
  // Adds the typed Star printer when the Star driver knows its model.
  bool addStarPrinter(const std::string& host, const star::FirmwareInformation& firmware, bool select);
  std::shared_ptr<HXPrinterList> printerList() const;

  struct OnlineCheck {
    std::shared_ptr<HXPrinter> printer;
    std::optional<std::string> address;  // read on the main thread
    bool star = false;
  };
  // The check of a printer's own port; none when it has no port to look at.
  static std::optional<OnlineCheck> directCheck(const std::shared_ptr<HXPrinter>& printer);
  // Whether the port answers; blocks, so never on the main thread.
  static bool reachable(const OnlineCheck& check);

  std::shared_ptr<NetServices> nsPrinter_;
  std::shared_ptr<NetServices> nsPdlDatastream_;
  std::shared_ptr<NetServices> nsHalvorix_;
  std::shared_ptr<NetServices> nsIpp_;
  std::map<std::string, std::string> addressData_;  // desktop client host:port to its "client" TXT value
  mutable std::mutex onlineChecksMutex_;
  std::vector<OnlineCheck> onlineChecks_;
  bool onlineCheckRunning_ = false;  // guarded by onlineChecksMutex_
  std::shared_ptr<SnmpDiscovery> snmpDiscovery_;
  std::shared_ptr<BJNPDiscovery> bjnpDiscovery_;
  std::shared_ptr<WSDDiscovery> wsdDiscovery_;
  bool runningScan_ = false;
  int scanCounter_ = 0;
  Timer scanTimer_;
  Timer endTimer_;
  PtpPrintersRequest ptpPrintersRequest_;
};

}  // namespace quorlane
