/*
 * Implements the printer record: building it from the online service's XML, archiving it,
 * deep-copying it for a job, and deciding identity between records. isEqual, groupsWith and
 * isFoundAgainAs are the tests the printer list uses to find duplicates, move profiles between
 * entries of one device and recognise a rediscovered printer. After a match, refreshFrom copies
 * discovery's fields over. Driver strings are read and written as three comma-separated fields,
 * and the analytics methods map type, protocol, discovery and driver library to fixed words.
 */
#include "printing/model/HXPrinter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "core/util/StringUtils.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {

// Splits at every separator and keeps empty fields. For example, "a,,b" gives "a", "", "b", and ""
// gives one empty field, so a text with n separators always yields n+1 fields.
std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t found; (found = text.find(separator, start)) != std::string::npos; start = found + 1) {
    fields.push_back(text.substr(start, found - start));
  }
  fields.push_back(text.substr(start));
  return fields;
}

// Dropping every comma keeps a title or code from adding fields to a composed driver string.
std::string withoutCommas(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return text;
}

// The three fields of a well-formed driver string.
std::optional<std::vector<std::string>> driverFields(const std::optional<std::string>& driver) {
  if (!driver) return std::nullopt;
  auto fields = splitAt(*driver, ',');
  // A string with any count of commas other than two is rejected. For example, "HP,1" gives two
  // fields and so nullopt, and "a,b,c,d" gives four.
  if (fields.size() != 3) return std::nullopt;
  return fields;
}

std::optional<std::string> hostOfAddress(const std::optional<std::string>& address) {
  // Lets callers compare the hosts of two optional addresses directly. An absent address yields
  // none without calling Utils.
  return address ? Utils::hostOfAddress(*address) : std::nullopt;
}

}  // namespace

// Only the details child carries landscape, colour, papers and trays. Without it the printer keeps
// the defaults, including dpi 300 and no default paper.
std::shared_ptr<HXPrinter> HXPrinter::initWithXml(const XmlElement& element) {
  auto printer = std::make_shared<HXPrinter>();
  printer->type_ = kTypeInet;
  printer->online_ = boolValue(element.getAttribute("online").value_or(""));
  printer->title_ = element.childText("title");
  printer->description_ = element.childText("location");
  printer->publicId_ = element.childText("public-id");
  const auto details = element.getChild("details");
  if (!details) return printer;
  // Any positive landscape value turns landscape on.
  printer->hasLandscape_ = intValue(details->childText("landscape").value_or("")) > 0;
  if (auto capabilities = details->getChild("capabilities")) {
    printer->hasColor_ = boolValue(capabilities->getAttribute("color").value_or(""));
  }
  if (auto formats = details->getChild("paper-formats")) {
    for (const auto& child : formats->children()) {
      // Both element names are accepted and children of any other name are skipped. The papers
      // keep the service's order, which the default-paper fallback below relies on.
      if (child->name() == "paper-format" || child->name() == "paper") {
        printer->papers_.push_back(HXPaper::initWithXml(*child));
      }
    }
  }
  if (auto bins = details->getChild("bins")) {
    for (const auto& child : bins->children()) {
      if (child->name() == "bin") printer->bins_.push_back(HXBin::initWithXml(*child));
    }
  }
  // Runs after all papers are read, using the user's paper locale.
  printer->chooseServiceDefaultPaper(currentLocaleIdentifier(LocaleCategory::Paper));
  return printer;
}

std::string HXPrinter::servicePaperFormat(const std::string& localeIdentifier) {
  // Only the exact identifier "en_US" gets Letter. For example, "en_CA" and "en" both get "9".
  return localeIdentifier == "en_US" ? "1" : "9";
}

void HXPrinter::chooseServiceDefaultPaper(const std::string& localeIdentifier) {
  if (papers_.empty()) return;
  // The service codes are compared as integers, not as text.
  const auto format = intValue(servicePaperFormat(localeIdentifier));
  auto found = std::find_if(papers_.begin(), papers_.end(),
                            [&](const auto& paper) { return intValue(paper->serverId().value_or("")) == format; });
  // With no paper matching the code, the first paper becomes the default, even when its serverId
  // is none.
  defaultPaperId_ = (found != papers_.end() ? *found : papers_.front())->serverId();
}

// Papers, trays and qualities come from the driver again after a restart.
void HXPrinter::encodeWithCoder(KeyedArchiver& coder) const {
  // The profile is written only when present. online_ and formerPublicId_ are never written.
  if (profile_) coder.encodeObject("profile", profile_);
  // Pointers into the members give one table of keys and fields. A field without a value writes no
  // key at all.
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"publicId", &publicId_}, {"title", &title_},       {"description", &description_},
      {"driver", &driver_},     {"resourcePath", &resourcePath_}, {"address", &address_},
      {"model", &model_},       {"host", &host_},         {"protocol", &protocol_},
      {"defaultPaperId", &defaultPaperId_}, {"lpdQueue", &lpdQueue_},
  };
  for (const auto& [key, value] : texts) {
    if (*value) coder.encodeString(key, *value);
  }
  coder.encodeInt("type", type_);
  coder.encodeBool("hasLandscape", hasLandscape_);
  coder.encodeBool("hasColor", hasColor_);
  coder.encodeInt("dpi", dpi_);
  coder.encodeInt("discovery", discovery_);
}

void HXPrinter::initWithCoder(KeyedUnarchiver& coder) {
  profile_ = coder.decodeObject<HXProfile>("profile");
  publicId_ = coder.decodeString("publicId");
  title_ = coder.decodeString("title");
  description_ = coder.decodeString("description");
  driver_ = coder.decodeString("driver");
  resourcePath_ = coder.decodeString("resourcePath");
  address_ = coder.decodeString("address");
  model_ = coder.decodeString("model");
  host_ = coder.decodeString("host");
  protocol_ = coder.decodeString("protocol");
  defaultPaperId_ = coder.decodeString("defaultPaperId");
  lpdQueue_ = coder.decodeString("lpdQueue");
  // A missing key gives 0, which is kTypeNone.
  type_ = coder.decodeInt32("type").value_or(0);
  // The cloud service answers for its printer when a job is sent; nothing on
  // the local network would ever find it again.
  online_ = type_ == kTypeGoogle;
  hasLandscape_ = coder.decodeBool("hasLandscape").value_or(false);
  hasColor_ = coder.decodeBool("hasColor").value_or(false);
  // An archive without dpi gives 0 here, not the 300 a fresh record starts with.
  dpi_ = coder.decodeInt32("dpi").value_or(0);
  discovery_ = coder.decodeInt32("discovery").value_or(0);
}

// Built field by field, because the copy constructor is deleted.
std::shared_ptr<const HXPrinter> HXPrinter::snapshot() const {
  auto copy = std::make_shared<HXPrinter>();
  copy->online_ = online_;
  copy->hasLandscape_ = hasLandscape_;
  copy->hasColor_ = hasColor_;
  copy->type_ = type_;
  copy->dpi_ = dpi_;
  copy->discovery_ = discovery_;
  copy->publicId_ = publicId_;
  copy->title_ = title_;
  copy->description_ = description_;
  copy->driver_ = driver_;
  copy->resourcePath_ = resourcePath_;
  copy->address_ = address_;
  copy->model_ = model_;
  copy->host_ = host_;
  copy->protocol_ = protocol_;
  copy->lpdQueue_ = lpdQueue_;
  copy->defaultPaperId_ = defaultPaperId_;
  copy->qualities_ = qualities_;
  // The profile's paper and tray stay members of the copied lists.
  std::map<const HXPaper*, std::shared_ptr<HXPaper>> paperCopies;
  for (const auto& paper : papers_) {
    auto paperCopy = paper ? std::make_shared<HXPaper>(*paper) : nullptr;
    paperCopies[paper.get()] = paperCopy;
    copy->papers_.push_back(paperCopy);
  }
  std::map<const HXBin*, std::shared_ptr<HXBin>> binCopies;
  for (const auto& bin : bins_) {
    auto binCopy = bin ? std::make_shared<HXBin>(*bin) : nullptr;
    binCopies[bin.get()] = binCopy;
    copy->bins_.push_back(binCopy);
  }
  if (profile_) {
    // The profile is copied as a value, then its paper and bin are pointed at the copies made
    // above.
    auto profile = std::make_shared<HXProfile>(*profile_);
    if (auto paper = profile_->paper()) {
      auto found = paperCopies.find(paper.get());
      profile->setPaper(found != paperCopies.end() ? found->second : std::make_shared<HXPaper>(*paper));
    }
    if (auto bin = profile_->bin()) {
      auto found = binCopies.find(bin.get());
      profile->setBin(found != binCopies.end() ? found->second : std::make_shared<HXBin>(*bin));
    }
    copy->profile_ = std::move(profile);
  }
  return copy;
}

std::optional<std::string> HXPrinter::description() const {
  // A stored description, or any type other than Wi-Fi, is returned unchanged. Otherwise the text
  // is built from the address's host, or is plain "WiFi printer" when no host can be taken from
  // it.
  if (description_ || type_ != kTypeWiFi) return description_;
  auto host = hostOfAddress(address_);
  return host ? fmt::format("WiFi printer at {}", *host) : std::string("WiFi printer");
}

bool HXPrinter::isEqual(const HXPrinter& other) const {
  if (this == &other) return true;
  // publicId_ must hold a value, so two records without one are never equal, even when they share
  // a type.
  return type_ == other.type_ && publicId_ && publicId_ == other.publicId_;
}

bool HXPrinter::groupsWith(const HXPrinter& other) const {
  if (this == &other) return true;
  // Only two Wi-Fi records can group. A missing address, or one with no host, never groups.
  if (type_ != kTypeWiFi || other.type_ != kTypeWiFi) return false;
  auto host = hostOfAddress(address_);
  if (!host || host != hostOfAddress(other.address_)) return false;
  // The protocols are compared as optionals, so none on one side and "_ipp._tcp." on the other
  // also count as two protocols of one device.
  if (protocol_ != other.protocol_) return true;
  // One protocol: the same port and queue. A path only one of them knows
  // (an SNMP record has none) does not tell them apart.
  if (address_ != other.address_ || lpdQueue_ != other.lpdQueue_) return false;
  return !resourcePath_ || !other.resourcePath_ || resourcePath_ == other.resourcePath_;
}

bool HXPrinter::isFoundAgainAs(const HXPrinter& found) const {
  // A record is never found again as itself, and never across types.
  if (this == &found || type_ != found.type_) return false;
  // Checked first: a former identity that matches this publicId decides alone, without looking at
  // protocol or discovery.
  if (found.formerPublicId_ && publicId_ == found.formerPublicId_) {
    // A stored record that kept its queue is only that queue's printer.
    return !lpdQueue_ || lpdQueue_ == found.lpdQueue_;
  }
  // Every remaining case needs two Wi-Fi records of one protocol.
  if (type_ != kTypeWiFi || protocol_ != found.protocol_) return false;
  // Earlier versions knew a WS-Print printer by the host and port its
  // answer came from, and the port changes from answer to answer.
  if (discovery_ == kDiscoveryWsd && found.discovery_ == kDiscoveryWsd && publicId_ && found.formerPublicId_) {
    const auto host = hostOfAddress(publicId_);
    // Both hosts must be found and be equal; the ports are ignored.
    return host && host == hostOfAddress(found.formerPublicId_);
  }
  // A printer SNMP found first, announcing the same port now.
  if (discovery_ == kDiscoverySnmp && found.discovery_ == kDiscoveryBonjour) return address_ == found.address_;
  // A DNS-SD service name is unique on the network: the same name of the
  // same type at another address is that printer, moved.
  return discovery_ == kDiscoveryBonjour && found.discovery_ == kDiscoveryBonjour && title_ &&
         title_ == found.title_ && lpdQueue_ == found.lpdQueue_ && resourcePath_ == found.resourcePath_ &&
         address_ != found.address_;
}

void HXPrinter::refreshFrom(const HXPrinter& found) {
  if (this == &found) return;
  // The papers a Wi-Fi printer's profile chose from are those of the
  // profile's driver, which may be another one than discovery suggests.
  const bool driverDetailsKept =
      type_ == kTypeWiFi && profile_ && (!papers_.empty() || profile_->driver() != found.driver_);
  online_ = found.online_;
  hasLandscape_ = found.hasLandscape_;
  discovery_ = found.discovery_;
  publicId_ = found.publicId_;
  title_ = found.title_;
  description_ = found.description_;
  driver_ = found.driver_;
  resourcePath_ = found.resourcePath_;
  address_ = found.address_;
  model_ = found.model_;
  host_ = found.host_;
  protocol_ = found.protocol_;
  lpdQueue_ = found.lpdQueue_;
  // When kept, colour, dpi, default paper, papers, trays and qualities stay as they are. type_ and
  // profile_ are never changed by this method.
  if (driverDetailsKept) return;
  hasColor_ = found.hasColor_;
  dpi_ = found.dpi_;
  defaultPaperId_ = found.defaultPaperId_;
  // Shares found's paper and tray objects rather than copying them.
  papers_ = found.papers_;
  bins_ = found.bins_;
  qualities_ = found.qualities_;
}

std::optional<std::string> HXPrinter::selectedDriver() const { return profile_ ? profile_->driver() : driver_; }

int32_t HXPrinter::technology() const {
  // The title is lowercased, so "LaserJet" matches. "laser" is tested first, so a title containing
  // both words counts as laser.
  const auto lower = lowercase(title_.value_or(""));
  if (containsString(lower, "laser")) return 2;
  if (containsString(lower, "ink")) return 1;
  return 0;
}

std::string HXPrinter::analyticsType() const {
  switch (type_) {
    case kTypeNone: return "None";
    case kTypeWiFi: return "WIFI";
    case kTypeDesktopClient: return "PTP";
    case kTypeInet: return "INET";
    case kTypeSmb: return "SMB";
    case kTypeGoogle: return "GOOGLE";
    case kTypeAirPrint: return "AIRPRINT";
    case kTypeBluetooth: return "BT";
    // Any value outside the enum, such as one read from an archive, maps to "Unknown".
    default: return "Unknown";
  }
}

std::string HXPrinter::analyticsTransport() const {
  if (!protocol_) return "None";
  static const std::map<std::string, std::string> words = {
      {"_printer._tcp.", "LPD"}, {"_pdl-datastream._tcp.", "PDL_RAW"}, {"_ipp._tcp.", "IPP"},
      {"BJNP", "BJNP"},          {"WSD/WPRT", "WSD"},                  {"StarPrint", "STARPRINT"},
      {"AIRPRINT", "AIRPRINT"},
  };
  auto found = words.find(*protocol_);
  // A protocol missing from the table is reported as its own text.
  return found != words.end() ? found->second : *protocol_;
}

std::string HXPrinter::analyticsDiscovery() const {
  switch (discovery_) {
    case kDiscoveryNone: return "None";
    case kDiscoveryBonjour: return "BONJOUR";
    case kDiscoverySnmp: return "SNMP";
    case kDiscoveryManual: return "MANUAL";
    case kDiscoveryBjnp: return "BJNP";
    case kDiscoveryWsd: return "WSD";
    case kDiscoveryBluetooth: return "BT";
    default: return "Other";
  }
}

std::string HXPrinter::analyticsDriverLibrary() const {
  if (type_ == kTypeBluetooth) {
    // Bluetooth records are classified by title alone; the driver string is not consulted.
    if (!title_) return "bt-unknown";
    return containsString(lowercase(*title_), "able") ? "able" : "star-micron";
  }
  // Uses the profile's driver whenever a profile exists, so the user's choice wins over
  // discovery's.
  const auto driver = selectedDriver();
  if (!driver) return "None";
  // driverLibrary returns 0 for a malformed string, and 0 is kLibraryGutenprint.
  switch (driverLibrary(driver)) {
    case kLibraryGutenprint: return "gutenprint";
    case kLibraryHplip: return "hplip";
    case kLibraryEpson: return "epson";
    case kLibraryCanon: return "canon";
    default: return "unknown";
  }
}

std::string HXPrinter::composeDriver(int32_t library, const std::string& code, const std::string& title) {
  // The title comes first, then the library number, then the code. For example, composeDriver(1,
  // "a,b", "HP") gives "HP,1,ab".
  return fmt::format("{},{},{}", withoutCommas(title), library, withoutCommas(code));
}

int32_t HXPrinter::driverLibrary(const std::optional<std::string>& driver) {
  auto fields = driverFields(driver);
  // For example, "HP,1,ab" gives 1.
  return fields ? intValue((*fields)[1]) : 0;
}

std::optional<std::string> HXPrinter::driverCode(const std::optional<std::string>& driver) {
  auto fields = driverFields(driver);
  if (!fields) return std::nullopt;
  return (*fields)[2];
}

std::optional<std::string> HXPrinter::driverTitle(const std::optional<std::string>& driver) {
  auto fields = driverFields(driver);
  if (!fields) return std::nullopt;
  return (*fields)[0];
}

std::optional<std::string> HXPrinter::protocolName(const std::optional<std::string>& protocol, bool shorter) {
  if (!protocol) return std::nullopt;
  if (*protocol == "_printer._tcp.") return "LPD";
  // Only the raw data stream has a shorter form; the other names ignore `shorter`.
  if (*protocol == "_pdl-datastream._tcp.") return shorter ? "Stream" : "Data Stream (recommended)";
  if (*protocol == "_ipp._tcp.") return "IPP";
  if (*protocol == "BJNP") return "BJNP";
  if (*protocol == "WSD/WPRT") return "WSD/WPRT";
  if (*protocol == "StarPrint") return "StarPrint protocol";
  // Any other text, "AIRPRINT" included, gives none.
  return std::nullopt;
}

}  // namespace quorlane
