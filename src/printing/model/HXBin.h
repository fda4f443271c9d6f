#pragma once

#include <memory>
#include <optional>
#include <string>

#include "printing/model/AtomicText.h"

namespace quorlane {

class XmlElement;

// One paper tray of a printer.
class HXBin {
 public:
  HXBin() = default;
  // A tray of the online service: a "bin" element.
  static std::shared_ptr<HXBin> initWithXml(const XmlElement& element);

  std::optional<std::string> serverId() const { return serverId_.get(); }
  void setServerId(std::optional<std::string> value) { serverId_.set(std::move(value)); }
  std::optional<std::string> title() const { return title_.get(); }
  void setTitle(std::optional<std::string> value) { title_.set(std::move(value)); }

 private:
  AtomicText serverId_;
  AtomicText title_;
};

}  // namespace quorlane
