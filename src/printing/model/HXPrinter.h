#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/archive/Coding.h"

namespace quorlane {

class HXBin;
class HXPaper;
class HXProfile;
class XmlElement;

// One printer the application knows: how it is reached, what it is called,
// which driver renders for it, what it can do and, once used, the user's
// print choices. Changed on the main thread only; a job works on its own
// snapshot().
class HXPrinter : public Coding {
 public:
  // Transport types.
  enum Type : int32_t {
    kTypeNone = 0,
    kTypeWiFi = 1,         // reached directly; `protocol` picks the sender
    kTypeDesktopClient = 2,
    kTypeInet = 3,         // the online printing service
    kTypeSmb = 4,          // Windows printer share
    kTypeGoogle = 5,
    kTypeAirPrint = 6,     // name only; the AirPrint printer is type 1
    kTypeBluetooth = 7,
  };
  // How the printer was found.
  enum Discovery : int32_t {
    kDiscoveryNone = 0,
    kDiscoveryBonjour = 1,
    kDiscoverySnmp = 2,
    kDiscoveryManual = 3,
    kDiscoveryBjnp = 4,
    kDiscoveryWsd = 5,
    kDiscoveryBluetooth = 6,
  };
  // Driver library codes of a driver string.
  enum Library : int32_t { kLibraryGutenprint = 0, kLibraryHplip = 1, kLibraryEpson = 2, kLibraryCanon = 3 };

  using Papers = std::vector<std::shared_ptr<HXPaper>>;
  using Bins = std::vector<std::shared_ptr<HXBin>>;
  // Quality identifier to display text.
  using Qualities = std::map<std::string, std::string>;

  HXPrinter() = default;
  // A printer of the online service from its "printer" element; never fails,
  // missing children leave their fields unset.
  static std::shared_ptr<HXPrinter> initWithXml(const XmlElement& element);

  // The online service's paper format code of the paper pages are laid out
  // on while none is chosen: Letter ("1") in the United States, else A4 ("9").
  static std::string servicePaperFormat(const std::string& localeIdentifier);
  // Makes that paper the default when the printer offers it, else the first
  // paper it offers, so a job's pages and the paper it announces agree. For
  // printers whose papers carry the service's format codes.
  void chooseServiceDefaultPaper(const std::string& localeIdentifier);

  // Archived as "Printer".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
  HXPrinter(const HXPrinter&) = delete;
  HXPrinter& operator=(const HXPrinter&) = delete;

  // A deep copy of the record with its profile, papers and trays, taken on
  // the main thread when a job starts; the job's threads read only this.
  std::shared_ptr<const HXPrinter> snapshot() const;

  // Not archived: a restored record is offline until discovery finds it,
  // except a cloud printer, which no discovery finds.
  bool online() const { return online_; }
  void setOnline(bool value) { online_ = value; }
  bool hasLandscape() const { return hasLandscape_; }
  void setHasLandscape(bool value) { hasLandscape_ = value; }
  bool hasColor() const { return hasColor_; }
  void setHasColor(bool value) { hasColor_ = value; }
  int32_t type() const { return type_; }
  void setType(int32_t value) { type_ = value; }
  int32_t dpi() const { return dpi_; }
  void setDpi(int32_t value) { dpi_ = value; }
  int32_t discovery() const { return discovery_; }
  void setDiscovery(int32_t value) { discovery_ = value; }

  // A record with a profile is a recent printer and is archived.
  const std::shared_ptr<HXProfile>& profile() { return profile_; }
  std::shared_ptr<const HXProfile> profile() const { return profile_; }
  void setProfile(std::shared_ptr<HXProfile> value) { profile_ = std::move(value); }

  std::optional<std::string> publicId() const { return publicId_; }
  void setPublicId(std::optional<std::string> value) { publicId_ = std::move(value); }
  // Not archived: the identity earlier versions gave a printer found this
  // way, when it differs from publicId (it did not tell apart the queues of
  // one server, the accessories of one model). A stored record that still
  // carries it is this printer until another one has claimed it.
  std::optional<std::string> formerPublicId() const { return formerPublicId_; }
  void setFormerPublicId(std::optional<std::string> value) { formerPublicId_ = std::move(value); }
  std::optional<std::string> title() const { return title_; }
  void setTitle(std::optional<std::string> value) { title_ = std::move(value); }
  // The second line shown to the user; a Wi-Fi printer without one is
  // described by its host.
  std::optional<std::string> description() const;
  void setDescription(std::optional<std::string> value) { description_ = std::move(value); }
  std::optional<std::string> driver() const { return driver_; }
  void setDriver(std::optional<std::string> value) { driver_ = std::move(value); }
  std::optional<std::string> resourcePath() const { return resourcePath_; }
  void setResourcePath(std::optional<std::string> value) { resourcePath_ = std::move(value); }
  // "host:port" for network printers, a URL for desktop-client printers, the
  // share path for Windows shares, "-" for the AirPrint printer.
  std::optional<std::string> address() const { return address_; }
  void setAddress(std::optional<std::string> value) { address_ = std::move(value); }
  std::optional<std::string> model() const { return model_; }
  void setModel(std::optional<std::string> value) { model_ = std::move(value); }
  std::optional<std::string> host() const { return host_; }
  void setHost(std::optional<std::string> value) { host_ = std::move(value); }
  std::optional<std::string> protocol() const { return protocol_; }
  void setProtocol(std::optional<std::string> value) { protocol_ = std::move(value); }
  // The LPD queue a printer announced through "_printer._tcp.". Archived
  // as "lpdQueue"; a record from an archive without it has none until
  // discovery finds the printer again.
  std::optional<std::string> lpdQueue() const { return lpdQueue_; }
  void setLpdQueue(std::optional<std::string> value) { lpdQueue_ = std::move(value); }
  std::optional<std::string> defaultPaperId() const { return defaultPaperId_; }
  void setDefaultPaperId(std::optional<std::string> value) { defaultPaperId_ = std::move(value); }

  // In driver order.
  Papers& papers() { return papers_; }
  const Papers& papers() const { return papers_; }
  void setPapers(Papers value) { papers_ = std::move(value); }
  Bins& bins() { return bins_; }
  const Bins& bins() const { return bins_; }
  void setBins(Bins value) { bins_ = std::move(value); }
  Qualities& qualities() { return qualities_; }
  const Qualities& qualities() const { return qualities_; }
  void setQualities(Qualities value) { qualities_ = std::move(value); }

  // Same type and an equal publicId; a record without publicId equals only
  // itself.
  bool isEqual(const HXPrinter& other) const;
  // Whether both records are entries of one physical network printer: the
  // same host reached through two protocols, or through one protocol at the
  // same port, queue and path. Two queues or two ports of one print server
  // are two printers.
  bool groupsWith(const HXPrinter& other) const;
  // Whether `found`, a record discovery just made, is this listed printer
  // found again under another identity: its stored identity of an earlier
  // version, a DNS-SD service that moved to another address, or a printer
  // that answered SNMP and now announces itself.
  bool isFoundAgainAs(const HXPrinter& found) const;
  // Takes what discovery learnt of this printer from `found`: where it is,
  // what it is called, whether it answers and its identity. The user's
  // profile stays; so do the papers, trays and qualities of the driver the
  // user chose for a Wi-Fi printer.
  void refreshFrom(const HXPrinter& found);

  // The profile's driver while a profile exists, even when it has none.
  std::optional<std::string> selectedDriver() const;
  // 2 laser, 1 inkjet, 0 unknown, from the title.
  int32_t technology() const;

  std::string analyticsType() const;
  std::string analyticsTransport() const;
  std::string analyticsDiscovery() const;
  std::string analyticsDriverLibrary() const;

  // Driver strings: "title,library,code". Commas are dropped from the title
  // and the code, so a well-formed string always has exactly three fields.
  static std::string composeDriver(int32_t library, const std::string& code, const std::string& title);
  // 0 for a malformed or missing string.
  static int32_t driverLibrary(const std::optional<std::string>& driver);
  static std::optional<std::string> driverCode(const std::optional<std::string>& driver);
  static std::optional<std::string> driverTitle(const std::optional<std::string>& driver);

  // The name shown for a Wi-Fi protocol; none for unknown ones.
  static std::optional<std::string> protocolName(const std::optional<std::string>& protocol, bool shorter);

 private:
  bool online_ = false;
  bool hasLandscape_ = false;
  bool hasColor_ = false;
  int32_t type_ = kTypeNone;
  int32_t dpi_ = 300;
  int32_t discovery_ = kDiscoveryNone;
  std::shared_ptr<HXProfile> profile_;
  std::optional<std::string> publicId_;
  std::optional<std::string> formerPublicId_;
  std::optional<std::string> title_;
  std::optional<std::string> description_;
  std::optional<std::string> driver_;
  std::optional<std::string> resourcePath_;
  std::optional<std::string> address_;
  std::optional<std::string> model_;
  std::optional<std::string> host_;
  std::optional<std::string> protocol_;
  std::optional<std::string> lpdQueue_;
  std::optional<std::string> defaultPaperId_;
  Papers papers_;
  Bins bins_;
  Qualities qualities_;
};

}  // namespace quorlane
