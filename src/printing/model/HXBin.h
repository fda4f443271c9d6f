#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/archive/Coding.h"
#include "printing/model/AtomicText.h"

namespace quorlane {

class XmlElement;

// One paper tray of a printer.
class HXBin : public Coding {
 public:
  HXBin() = default;
  // A tray of the online service: a "bin" element.
  static std::shared_ptr<HXBin> initWithXml(const XmlElement& element);

  // Archived as "Bin".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  std::optional<std::string> serverId() const { return serverId_.get(); }
  void setServerId(std::optional<std::string> value) { serverId_.set(std::move(value)); }
  std::optional<std::string> title() const { return title_.get(); }
  void setTitle(std::optional<std::string> value) { title_.set(std::move(value)); }

 private:
  AtomicText serverId_;
  AtomicText title_;
};

}  // namespace quorlane
