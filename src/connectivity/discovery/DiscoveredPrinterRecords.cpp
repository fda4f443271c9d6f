#include "connectivity/discovery/DiscoveredPrinterRecords.h"

#include <fmt/format.h>
#include <sys/socket.h>

#include <cstdlib>

#include "connectivity/discovery/NetServices.h"
#include "core/util/StringUtils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/TextCase.h"
#include "platform/net/DnsSdService.h"
#include "platform/net/PeerText.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (;;) {
    size_t end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

// A name or note as the network sent it, made fit to show.
std::optional<std::string> shownText(const std::optional<std::string>& text) {
  return text ? std::optional<std::string>(net::PeerText::clean(*text)) : std::nullopt;
}

std::shared_ptr<HXPrinter> networkPrinter(int32_t discovery) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setDiscovery(discovery);
  printer->setOnline(true);
  printer->setHasLandscape(true);
  return printer;
}

}  // namespace

uint16_t DiscoveredPrinterRecords::lpdPort() {
  static const uint16_t port = env::port("QUORLANE_LPD_PORT", 515);
  return port;
}

uint16_t DiscoveredPrinterRecords::rawPort() {
  static const uint16_t port = env::port("QUORLANE_RAW_PORT", 9100);
  return port;
}

uint16_t DiscoveredPrinterRecords::bjnpPort() { return env::port("QUORLANE_BJNP_PORT", 8611); }

uint16_t DiscoveredPrinterRecords::wsdPort() { return env::port("QUORLANE_WSD_PORT", 3702); }

std::optional<std::string> DiscoveredPrinterRecords::protocolForPort(int port) {
  if (port == lpdPort()) return kLpdType;
  if (port == rawPort()) return kRawType;
  return std::nullopt;
}

std::optional<std::string> DiscoveredPrinterRecords::bonjourModelText(const std::string& name, const Txt& txt) {
  auto at = name.find('@');
  // "HP LaserJet 400 @ office-mac": a printer shared by a computer.
  if (at != std::string::npos && at > 0) return name.substr(0, at - 1);
  auto product = txt.find("product");
  if (product == txt.end()) return std::nullopt;
  return product->second;
}

std::shared_ptr<HXPrinter> DiscoveredPrinterRecords::bonjourPrinter(const net::DnsSdService& service,
                                                                    const std::string& type) {
  const std::string& name = service.name();
  if (service.addresses().empty() || containsString(name, "Quillfern_") || containsString(name, "Halvorix_")) {
    return nullptr;
  }
  std::optional<std::string> address;
  for (auto& a : service.addresses()) {
    // Only IPv4 addresses reach a printer here. Port 0 only reserves the
    // name: a printer announces "_printer._tcp." so when it takes no LPD.
    if (a.family != AF_INET || a.host == "0.0.0.0" || a.port == 0) continue;
    address = fmt::format("{}:{}", a.host, a.port);
  }
  if (!address) return nullptr;
  auto txt = NetServices::parseTxtRecord(service);
  auto get = [&](const char* key) -> std::optional<std::string> {
    auto it = txt.find(key);
    return it == txt.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  auto printer = networkPrinter(HXPrinter::kDiscoveryBonjour);
  printer->setTitle(shownText(name.empty() ? get("ty") : std::optional<std::string>(name)));
  printer->setDescription(shownText(get("note")));
  auto rp = get("rp");
  std::string resourcePath = rp && rp->find('/') != std::string::npos ? *rp : "/ipp";
  printer->setResourcePath(resourcePath);
  printer->setAddress(address);
  printer->setProtocol(type);
  // Stored printer lists know Bonjour printers by this form.
  const std::string pathId = *address + "/" + resourcePath;
  printer->setPublicId(pathId);
  if (type == kLpdType) {
    // Each queue of a print server is a printer of its own.
    const std::string queue = rp && !rp->empty() ? *rp : "lp";
    printer->setLpdQueue(queue);
    printer->setPublicId(*address + "/" + queue);
    if (printer->publicId() != pathId) printer->setFormerPublicId(pathId);
  }
  return printer;
}

std::string DiscoveredPrinterRecords::desktopClientDescription(const std::optional<std::string>& client) {
  std::string description = "Via desktop client";
  if (!client) return description;
  std::string clientName = "client";
  std::string version = *client;
  if (auto slash = client->find('/'); slash != std::string::npos) {
    clientName = client->substr(0, slash);
    version = client->substr(slash + 1);
  }
  if (version.size() != 8) return description;
  // "win-5012": system, separator, then major, minor and a two-digit build.
  std::string system = version.substr(0, 3);
  if (system == "win") system = "Windows";
  if (system == "mac") system = "MacOS";
  return fmt::format("Via {} {}.{}.{} on {}", clientName, version[4], version[5], version.substr(6, 2), system);
}

std::shared_ptr<HXPrinter> DiscoveredPrinterRecords::desktopClientPrinter(const XmlElement& element,
                                                                          const std::string& address,
                                                                          const std::optional<std::string>& client,
                                                                          const std::string& localeIdentifier) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setOnline(true);
  printer->setType(HXPrinter::kTypeDesktopClient);
  printer->setAddress(address);
  printer->setDescription(net::PeerText::clean(desktopClientDescription(client)));
  printer->setTitle(shownText(element.childText("title")));
  printer->setPublicId(element.childText("public-id"));
  auto details = element.getChild("details");
  if (!details) return printer;
  auto landscape = details->getChild("landscape");
  printer->setHasLandscape(landscape && intValue(landscape->innerText()) > 0);
  if (auto capabilities = details->getChild("capabilities")) {
    printer->setHasColor(boolValue(capabilities->getAttribute("color").value_or("")));
  }
  if (auto formats = details->getChild("paper-formats")) {
    for (auto& child : formats->children()) {
      if (child->name() == "paper-format" || child->name() == "paper") {
        printer->papers().push_back(HXPaper::initWithXml(*child));
      }
    }
  }
  printer->chooseServiceDefaultPaper(localeIdentifier);
  if (auto bins = details->getChild("bins")) {
    for (auto& child : bins->children()) {
      if (child->name() == "bin") printer->bins().push_back(HXBin::initWithXml(*child));
    }
  }
  return printer;
}

std::optional<std::string> DiscoveredPrinterRecords::snmpModelText(const SnmpRecord& record) {
  std::optional<std::string> model, maker;
  if (auto id = record.find("deviceID"); id != record.end()) {
    for (auto& part : split(id->second, ';')) {
      auto pieces = split(part, ':');
      if (pieces.size() != 2) continue;
      if (pieces[0] == "MDL" || pieces[0] == "MODEL") model = pieces[1];
      if (pieces[0] == "MFG" || pieces[0] == "MFR" || pieces[0] == "MANUFACTURER") maker = pieces[1];
    }
  }
  if (model && maker) {
    if (lowercase(*model).starts_with(lowercase(*maker) + " ")) return model;
    return *maker + " " + *model;
  }
  if (model) return model;
  auto description = record.find("deviceDescr");
  return description == record.end() ? std::nullopt : std::optional<std::string>(description->second);
}

std::shared_ptr<HXPrinter> DiscoveredPrinterRecords::snmpPrinter(const SnmpRecord& record, const std::string& host,
                                                                 int port) {
  auto get = [&](const char* key) -> std::optional<std::string> {
    auto it = record.find(key);
    return it == record.end() || it->second.empty() ? std::nullopt : std::optional<std::string>(it->second);
  };
  auto printer = networkPrinter(HXPrinter::kDiscoverySnmp);
  auto title = get("printerName");
  printer->setTitle(shownText(title ? title : get("sysName")));
  auto location = record.find("sysLocation");
  if (location != record.end()) printer->setDescription(net::PeerText::clean(location->second));
  std::string address = fmt::format("{}:{}", host, port);
  printer->setAddress(address);
  // The resource path is empty: stored lists know SNMP printers by this form.
  printer->setPublicId(address + "/(null)");
  printer->setProtocol(protocolForPort(port));
  return printer;
}

std::shared_ptr<HXPrinter> DiscoveredPrinterRecords::typedAddressPrinter(const std::string& host, int port) {
  auto printer = networkPrinter(HXPrinter::kDiscoveryManual);
  printer->setTitle(host);
  std::string address = fmt::format("{}:{}", host, port);
  printer->setAddress(address);
  printer->setPublicId(address + "/manual-discovery");
  printer->setProtocol(protocolForPort(port));
  return printer;
}

std::shared_ptr<HXPrinter> DiscoveredPrinterRecords::typedAddressStarPrinter(const std::string& host,
                                                                             const std::string& modelName) {
  auto printer = networkPrinter(HXPrinter::kDiscoveryManual);
  printer->setHasLandscape(false);
  printer->setTitle(net::PeerText::clean(modelName));
  printer->setDescription(fmt::format("WiFi printer at {}", host));
  // A bare host: the Star port names its own port.
  printer->setAddress(host);
  printer->setPublicId(host + "/manual-discovery");
  printer->setProtocol(kStarProtocol);
  printer->setDriver("Generic StarMicron driver,1,StarMicron");
  return printer;
}

bool DiscoveredPrinterRecords::applyDriver(HXPrinter& printer, const std::optional<std::string>& model) {
  std::string driver = HXDriverLibrary::driverForModel(model);
  printer.setDriver(driver);
  auto library = HXDriverLibrary::getLibrary(HXPrinter::driverLibrary(driver));
  return library && library->setDriverDetails(printer);
}

}  // namespace quorlane
