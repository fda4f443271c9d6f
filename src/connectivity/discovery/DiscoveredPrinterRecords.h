#pragma once
// The printer records that discovery makes: from a resolved DNS-SD service,
// a desktop client's printer list, an SNMP answer record and an address the
// user typed. The scanner adds them to the printer list; nothing here touches
// the list.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "connectivity/discovery/SnmpDiscovery.h"

namespace quorlane {

class HXPrinter;
class XmlElement;
namespace net {
class DnsSdService;
}

class DiscoveredPrinterRecords {
 public:
  using Txt = std::map<std::string, std::string>;

  static inline const std::string kLpdType = "_printer._tcp.";
  static inline const std::string kRawType = "_pdl-datastream._tcp.";
  static inline const std::string kIppType = "_ipp._tcp.";
  static inline const std::string kDesktopClientType = "_quillfern._tcp.";
  static inline const std::string kStarProtocol = "StarPrint";

  // The probed ports: 515 and 9100, or QUORLANE_LPD_PORT and QUORLANE_RAW_PORT.
  static uint16_t lpdPort();
  static uint16_t rawPort();
  // The port BJNP printers answer discovery and sessions on: 8611, or
  // QUORLANE_BJNP_PORT; WS-Discovery's 3702, or QUORLANE_WSD_PORT.
  static uint16_t bjnpPort();
  static uint16_t wsdPort();
  // "_printer._tcp." for the LPD port, "_pdl-datastream._tcp." for the raw one.
  static std::optional<std::string> protocolForPort(int port);

  // A network printer of a resolved service of `type`, without its driver;
  // none for desktop clients' own services and services without an IPv4 address.
  static std::shared_ptr<HXPrinter> bonjourPrinter(const net::DnsSdService& service, const std::string& type);
  // The model a service names: the text before " @" of "Model @ computer", else TXT "product".
  static std::optional<std::string> bonjourModelText(const std::string& name, const Txt& txt);

  // One printer of a desktop client's "printers" list; `address` is the
  // client's host:port, `client` its "client" TXT value.
  static std::shared_ptr<HXPrinter> desktopClientPrinter(const XmlElement& printer, const std::string& address,
                                                         const std::optional<std::string>& client,
                                                         const std::string& localeIdentifier);
  static std::string desktopClientDescription(const std::optional<std::string>& client);

  // An SNMP printer answering at `host` on `port`, without its driver.
  static std::shared_ptr<HXPrinter> snmpPrinter(const SnmpRecord& record, const std::string& host, int port);
  // The model of an IEEE 1284 device ID ("MFG:HP;MDL:LaserJet 400;"), else the device description.
  static std::optional<std::string> snmpModelText(const SnmpRecord& record);

  // A printer the user typed the address of, answering on `port`.
  static std::shared_ptr<HXPrinter> typedAddressPrinter(const std::string& host, int port);
  // A Star printer the user typed the address of, whose port gave the
  // model `modelName`; its papers come from the Star driver.
  static std::shared_ptr<HXPrinter> typedAddressStarPrinter(const std::string& host, const std::string& modelName);

  // Gives the printer the driver of `model` and lets that driver's library
  // fill its papers and trays; false when the library refuses it.
  static bool applyDriver(HXPrinter& printer, const std::optional<std::string>& model);
};

}  // namespace quorlane
