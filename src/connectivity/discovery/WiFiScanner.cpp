#include "connectivity/discovery/WiFiScanner.h"

#include "connectivity/discovery/BJNPDiscovery.h"
#include "connectivity/discovery/WSDDiscovery.h"

#include <fmt/format.h>

#include <future>
#include <thread>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/smb/SMBManager.h"
#include "connectivity/smb/SMBPath.h"
#include "core/Globals.h"
#include "core/util/StringUtils.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextCase.h"
#include "platform/net/TcpProbe.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/drivers/StarPrint.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/PrinterCheck.h"

namespace quorlane {

namespace {

using namespace std::chrono_literals;
using Records = DiscoveredPrinterRecords;

constexpr auto kPhase = 3s;
constexpr auto kEndDelay = 8s;
constexpr auto kProbeTimeLimit = 1000ms;

// How long a Star printer's status answer is waited for when its address is
// checked, for each of the two ways the port is opened; a setting, like the
// other waits for a peer.
uint32_t starPortTimeLimitMillis() {
  const auto limit = env::seconds("QUORLANE_STAR_WAIT_SECONDS", 10s);
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
}

// Runs `work` on the main thread and waits for its result; the printer list
// and its records belong to the main thread.
template <class Work>
auto onMainThread(Work work) -> decltype(work()) {
  if (isMainThread()) return work();
  std::packaged_task<decltype(work())()> task(std::move(work));
  auto result = task.get_future();
  dispatch::main([&task] { task(); });
  return result.get();
}

bool isType(const std::optional<std::string>& text, const std::string& value) { return text && *text == value; }

// "host:port" of a web service's address ("http://host:port/path"), the
// scheme's own port when it names none.
std::optional<std::string> webServiceSocket(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  std::string authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.empty()) return std::nullopt;
  if (authority.find(':') != std::string::npos) return authority;
  return fmt::format("{}:{}", authority, lowercase(url.substr(0, scheme)) == "https" ? 443 : 80);
}

}  // namespace

std::shared_ptr<WiFiScanner> WiFiScanner::create(BrowserFactory browsers) {
  std::shared_ptr<WiFiScanner> scanner(new WiFiScanner());
  auto make = [&](const std::string& type) {
    return std::make_shared<NetServices>(type, scanner, browsers ? browsers() : nullptr);
  };
  scanner->nsPrinter_ = make(Records::kLpdType);
  scanner->nsPdlDatastream_ = make(Records::kRawType);
  scanner->nsHalvorix_ = make(Records::kDesktopClientType);
  scanner->nsIpp_ = make(Records::kIppType);
  scanner->snmpDiscovery_ = std::make_shared<SnmpDiscovery>();
  scanner->snmpDiscovery_->setDelegate(scanner);
  scanner->bjnpDiscovery_ = std::make_shared<BJNPDiscovery>();
  scanner->bjnpDiscovery_->setDelegate(scanner);
  scanner->wsdDiscovery_ = std::make_shared<WSDDiscovery>();
  scanner->wsdDiscovery_->setDelegate(scanner);
  return scanner;
}

WiFiScanner::~WiFiScanner() {
  if (snmpDiscovery_) snmpDiscovery_->setDelegate({});
}

std::shared_ptr<HXPrinterList> WiFiScanner::printerList() const { return globals().printerList; }

NetServices& WiFiScanner::browser(const std::string& type) const {
  if (type == Records::kLpdType) return *nsPrinter_;
  if (type == Records::kRawType) return *nsPdlDatastream_;
  if (type == Records::kDesktopClientType) return *nsHalvorix_;
  return *nsIpp_;
}

void WiFiScanner::updatedPrinters() { NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS", this); }

void WiFiScanner::setOnline(bool online, const std::function<bool(const HXPrinter&)>& which) {
  auto list = printerList();
  if (!list) return;
  for (auto& printer : list->printers()) {
    if (which(*printer)) printer->setOnline(online);
  }
}

void WiFiScanner::takeOffline(const std::function<bool(const HXPrinter&)>& which) {
  auto list = printerList();
  if (!list) return;
  auto selected = list->selectedPrinter();
  setOnline(false, which);
  if (selected && which(*selected)) checkSelectedPrinter();
}

std::optional<WiFiScanner::OnlineCheck> WiFiScanner::directCheck(const std::shared_ptr<HXPrinter>& printer) {
  if (!printer->address()) return std::nullopt;
  if (printer->type() == HXPrinter::kTypeSmb) {
    // "smb://SERVER/share": the server's SMB port.
    const std::string path = *printer->address();
    if (!path.starts_with(SMBPath::kRoot)) return std::nullopt;
    auto server = path.substr(std::string_view(SMBPath::kRoot).size());
    server = SMBPath::unescape(server.substr(0, server.find('/')));
    if (server.empty()) return std::nullopt;
    return OnlineCheck{printer, fmt::format("{}:{}", server, SMBManager::port()), false};
  }
  if (printer->type() != HXPrinter::kTypeWiFi) return std::nullopt;
  // A WS-Print printer takes jobs at its web service; a BJNP printer takes
  // them over TCP on the port it answers discovery on.
  if (printer->discovery() == HXPrinter::kDiscoveryWsd) {
    return OnlineCheck{printer, webServiceSocket(*printer->address()), false};
  }
  return OnlineCheck{printer, printer->address(), isType(printer->protocol(), Records::kStarProtocol)};
}

bool WiFiScanner::reachable(const OnlineCheck& check) {
  if (!check.address) return false;
  if (check.star) return findStarMicronPortAtHost(*check.address).has_value();
  return canReachAddress(Utils::sockaddrFromAddress(*check.address));
}

void WiFiScanner::checkSelectedPrinter() {
  auto list = printerList();
  auto printer = list ? list->selectedPrinter() : nullptr;
  if (!printer || PrinterCheck::pending(*printer)) return;
  auto check = directCheck(printer);
  if (!check) return;
  PrinterCheck::begin(printer);
  std::weak_ptr<WiFiScanner> weak = weak_from_this();
  dispatch::global([weak, check = *check] {
    const bool answered = reachable(check);
    dispatch::main([weak, check, answered] {
      // Only an answer changes the state: the scan's own methods may have
      // found the printer meanwhile.
      if (answered) check.printer->setOnline(true);
      PrinterCheck::end(check.printer);
      if (auto self = weak.lock()) self->updatedPrinters();
    });
  });
}

void WiFiScanner::scan() {
  if (runningScan_) return;
  runningScan_ = true;
  NotificationCenter::defaultCenter().post("startScan", this);
  takeOffline([](const HXPrinter& p) { return isType(p.protocol(), Records::kIppType); });
  nsIpp_->scan();
  ++scanCounter_;
  std::weak_ptr<WiFiScanner> weak = weak_from_this();
  scanTimer_ = Timer(kPhase, [weak] {
    if (auto self = weak.lock()) self->scanWithTimer();
  }, true);
}

void WiFiScanner::scanWithTimer() {
  switch (scanCounter_) {
    case 1: {
      if (auto list = printerList()) {
        std::lock_guard lock(onlineChecksMutex_);
        for (auto& printer : list->printers()) {
          if (printer->discovery() == HXPrinter::kDiscoveryManual) {
            onlineChecks_.push_back({printer, printer->address(), printer->protocol() == Records::kStarProtocol});
          }
        }
      }
      startOnlineCheck();
      setOnline(true, [](const HXPrinter& p) { return p.discovery() == HXPrinter::kDiscoveryNone; });
      takeOffline([](const HXPrinter& p) { return p.discovery() == HXPrinter::kDiscoverySnmp; });
      snmpDiscovery_->start();
      break;
    }
    case 2: nsPdlDatastream_->scan(); break;
    case 3: nsHalvorix_->scan(); break;
    case 4: nsPrinter_->scan(); break;
    // WS-Discovery and BJNP printers go offline before their discoverers ask again.
    case 5:
      takeOffline([](const HXPrinter& p) { return p.discovery() == HXPrinter::kDiscoveryWsd; });
      wsdDiscovery_->start();
      break;
    case 6:
      takeOffline([](const HXPrinter& p) { return p.discovery() == HXPrinter::kDiscoveryBjnp; });
      bjnpDiscovery_->start();
      break;
    case 7: break;
    case 8: {
      scanCounter_ = 9;
      std::weak_ptr<WiFiScanner> weak = weak_from_this();
      endTimer_ = Timer(kEndDelay, [weak] {
        if (auto self = weak.lock()) self->notifyOfflineSnmpPrinters();
      });
      return;
    }
    default:
      scanTimer_.cancel();
      scanCounter_ = 0;
      return;
  }
  ++scanCounter_;
}

void WiFiScanner::notifyOfflineSnmpPrinters() {
  snmpDiscovery_->stop();
  bjnpDiscovery_->stop();
  wsdDiscovery_->stop();
  QLOG_INFO("scan end");
  updatedPrinters();
  NotificationCenter::defaultCenter().post("endSearch", this);
  runningScan_ = false;
}

void WiFiScanner::startOnlineCheck() {
  {
    std::lock_guard lock(onlineChecksMutex_);
    // One worker at a time: a Star printer alone can take 21 s, longer than a phase.
    if (onlineChecks_.empty() || onlineCheckRunning_) return;
    onlineCheckRunning_ = true;
  }
  std::thread([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->onlineCheckThread();
  }).detach();
}

size_t WiFiScanner::pendingOnlineChecks() const {
  std::lock_guard lock(onlineChecksMutex_);
  return onlineChecks_.size();
}

void WiFiScanner::onlineCheckThread() {
  for (;;) {
    OnlineCheck check;
    {
      std::lock_guard lock(onlineChecksMutex_);
      if (onlineChecks_.empty()) {
        onlineCheckRunning_ = false;
        return;
      }
      check = onlineChecks_.back();
      onlineChecks_.pop_back();
    }
    // An address without a port (a Star printer's) gives no socket address:
    // a Star printer is online when its port opens, and what it says of
    // itself refreshes its record.
    std::optional<star::FirmwareInformation> firmware;
    if (check.star && check.address) firmware = findStarMicronPortAtHost(*check.address);
    const bool reachable = check.star ? firmware.has_value() : WiFiScanner::reachable(check);
    std::weak_ptr<WiFiScanner> weak = weak_from_this();
    dispatch::main([weak, check, reachable, firmware] {
      auto self = weak.lock();
      if (!self) return;
      if (firmware) {
        self->addStarPrinter(*check.address, *firmware, false);
        self->updatedPrinters();
      }
      if (check.printer->online() == reachable) return;
      check.printer->setOnline(reachable);
      self->updatedPrinters();
    });
  }
}

void WiFiScanner::netServicesFinished(NetServices& browser) {
  if (&browser == nsHalvorix_.get()) {
    updatePtpPrinters(browser);
  } else {
    updateWifiPrinters(browser);
  }
}

void WiFiScanner::netServices_error(NetServices&, const std::string& message) {
  QLOG_ERROR("netServices error: {}", message);
}

bool WiFiScanner::snmpDiscovery_NeedToResolvePrinter(const std::optional<std::string>&, const std::string& host) {
  auto existing = existingPrinterAtHost(host);
  if (existing && existing->discovery() == HXPrinter::kDiscoveryBonjour) return false;
  if (existing && existing->discovery() == HXPrinter::kDiscoverySnmp) {
    existing->setOnline(true);
    updatedPrinters();
    return false;
  }
  return true;
}

void WiFiScanner::bjnpDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string&) {
  if (auto list = printerList()) list->addPrinter(printer);
  updatedPrinters();
}

void WiFiScanner::wsdDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string&) {
  auto library = HXDriverLibrary::getLibrary(HXPrinter::driverLibrary(printer->driver()));
  if (!library || !library->setDriverDetails(*printer)) return;
  if (auto list = printerList()) list->addPrinter(printer);
  updatedPrinters();
}

void WiFiScanner::updateWifiPrinters(NetServices& browser) {
  auto list = printerList();
  if (!list) return;
  const std::string& type = browser.type();
  // While services still resolve, a known printer among them is not gone:
  // only the closing report takes printers offline.
  if (!browser.resolving()) {
    setOnline(false, [&](const HXPrinter& p) {
      return p.type() == HXPrinter::kTypeWiFi && p.discovery() == HXPrinter::kDiscoveryBonjour &&
             (!p.protocol() || *p.protocol() == type);
    });
  }
  for (auto& service : browser.services()) {
    auto printer = Records::bonjourPrinter(*service, type);
    if (!printer) continue;
    auto model = Records::bonjourModelText(service->name(), NetServices::parseTxtRecord(*service));
    if (Records::applyDriver(*printer, model)) list->addPrinter(printer);
  }
  updatedPrinters();
}

void WiFiScanner::updatePtpPrinters(NetServices& browser) {
  // Each desktop client is asked once per browse, when all have resolved.
  if (browser.resolving()) return;
  setOnline(false, [](const HXPrinter& p) { return p.type() == HXPrinter::kTypeDesktopClient; });
  for (auto& service : browser.services()) {
    std::string address = fmt::format("{}:{}", service->hostName(), service->port());
    // A ".local" host name needs an mDNS resolver the system may not have;
    // the resolved IPv4 address reaches the client everywhere.
    for (auto& a : service->addresses()) {
      if (a.family == AF_INET && a.host != "0.0.0.0") address = fmt::format("{}:{}", a.host, service->port());
    }
    auto txt = NetServices::parseTxtRecord(*service);
    // A client that publishes no TXT record is skipped; the others are still asked.
    if (txt.empty()) continue;
    if (auto client = txt.find("client"); client != txt.end()) addressData_[address] = client->second;
    if (ptpPrintersRequest_) ptpPrintersRequest_(address, weak_from_this());
  }
}

void WiFiScanner::inetProvider_PtpPrintersFinished(const std::shared_ptr<XmlElement>& printers,
                                                   const std::string& url) {
  if (!printers) return;
  // "http://host:port/printers" -> "host:port"; a URL without a port gives port 0.
  std::string authority = url;
  if (auto scheme = authority.find("://"); scheme != std::string::npos) authority = authority.substr(scheme + 3);
  authority = authority.substr(0, authority.find('/'));
  auto colon = authority.rfind(':');
  int port = colon == std::string::npos ? 0 : intValue(std::string_view(authority).substr(colon + 1));
  std::string address = fmt::format("{}:{}", authority.substr(0, colon), port);
  std::optional<std::string> client;
  if (auto it = addressData_.find(address); it != addressData_.end()) client = it->second;
  auto locale = currentLocaleIdentifier(LocaleCategory::Messages);
  auto list = printerList();
  for (auto& child : printers->children()) {
    if (child->name() != "printer") continue;
    if (list) list->addPrinter(Records::desktopClientPrinter(*child, address, client, locale));
  }
  updatedPrinters();
}

void WiFiScanner::inetProvider_Error(const std::string& message) {
  QLOG_ERROR("WiFiScanner inetProvider error: {}", message);
}

void WiFiScanner::snmpDiscovery_ResolvedPrinter(const SnmpRecord& record, const std::string& host) {
  auto existing = existingPrinterAtHost(host);
  if (existing && existing->discovery() == HXPrinter::kDiscoveryBonjour) return;
  // The port probe can take seconds; it runs on a worker, and the record is
  // made back on the main thread, which owns the list.
  dispatch::global([weak = weak_from_this(), record, host] {
    int port = findOpenPortAtHost(host);
    if (port == 0) return;
    dispatch::main([weak, record, host, port] {
      auto self = weak.lock();
      if (!self) return;
      auto existing = self->existingPrinterAtHost(host);
      if (existing && existing->discovery() == HXPrinter::kDiscoveryBonjour) return;
      auto printer = Records::snmpPrinter(record, host, port);
      if (Records::applyDriver(*printer, Records::snmpModelText(record))) {
        if (auto list = self->printerList()) list->addPrinter(printer);
      }
      self->updatedPrinters();
    });
  });
}

std::shared_ptr<HXPrinter> WiFiScanner::existingPrinterAtHost(const std::string& host) const {
  auto list = printerList();
  if (!list) return nullptr;
  for (auto& printer : list->printers()) {
    if (printer->address() && printer->address()->starts_with(host + ":")) return printer;
  }
  return nullptr;
}

bool WiFiScanner::canReachAddress(const std::optional<Bytes>& socketAddress) {
  return socketAddress && net::TcpProbe::canConnect(*socketAddress, kProbeTimeLimit);
}

int WiFiScanner::findOpenPortAtHost(const std::string& host) {
  // A host that offers both is taken as an LPD printer.
  for (uint16_t port : {Records::lpdPort(), Records::rawPort()}) {
    if (canReachAddress(Utils::sockaddrFromHost(host, port))) return port;
  }
  return 0;
}

int WiFiScanner::detectPrinterAtHost(const std::string& host, const std::shared_ptr<HXPrinter>& chosen) {
  auto [existing, typed] = onMainThread([&] {
    auto printer = existingPrinterAtHost(host);
    return std::pair{printer, printer && printer->discovery() == HXPrinter::kDiscoveryManual};
  });
  if (existing && !typed) return 1;
  // Main thread: whether the user has chosen nothing else since asking.
  auto select = [&] {
    auto list = printerList();
    return list && list->stillSelected(chosen);
  };
  if (auto firmware = findStarMicronPortAtHost(host)) {
    return onMainThread([&] {
      const bool added = addStarPrinter(host, *firmware, select());
      updatedPrinters();
      // A model the Star driver does not know is not added; the printer
      // still must not be taken for a raw one.
      return added ? 0 : 2;
    });
  }
  int port = findOpenPortAtHost(host);
  return onMainThread([&, existing = existing] {
    if (port != 0 && existing) {
      existing->setOnline(true);
      return 1;
    }
    if (port == 0) {
      if (existing) existing->setOnline(false);
      return 2;
    }
    auto printer = Records::typedAddressPrinter(host, port);
    bool added = false;
    if (Records::applyDriver(*printer, std::nullopt)) {
      if (auto list = printerList()) {
        const bool selectIt = select();
        const auto listed = list->addPrinter(printer);
        if (selectIt) list->setSelectedPrinter(listed);
        added = true;
      }
    }
    updatedPrinters();
    // A printer its driver library refuses was not added: nothing usable answered.
    return added ? 0 : 2;
  });
}

std::optional<star::FirmwareInformation> WiFiScanner::findStarMicronPortAtHost(const std::string& host) {
  for (const char* settings : {"Portable;ESCPOS", "Portable"}) {
    // Asked while the port is open; the port is released on return.
    if (auto port = star::Port::getPort("TCP:" + host, settings, starPortTimeLimitMillis())) {
      return port->getFirmwareInformation();
    }
  }
  return std::nullopt;
}

bool WiFiScanner::addStarPrinter(const std::string& host, const star::FirmwareInformation& firmware, bool select) {
  auto model = firmware.find("ModelName");
  auto printer = Records::typedAddressStarPrinter(host, model == firmware.end() ? std::string() : model->second);
  auto list = printerList();
  if (!list || !StarPrint().setDriverDetails(*printer)) return false;
  const auto listed = list->addPrinter(printer);
  if (select) list->setSelectedPrinter(listed);
  return true;
}

}  // namespace quorlane
