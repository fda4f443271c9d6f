#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorlane {

class XmlElement;

// A printer group named in the online service's configuration reply.
class PrinterGroup {
 public:
  PrinterGroup() = default;
  // One child element of the configuration's "groups" element.
  static std::shared_ptr<PrinterGroup> initWithXml(const XmlElement& element);

  int32_t serverId() const { return serverId_; }
  void setServerId(int32_t value) { serverId_ = value; }
  std::optional<std::string> name() const { return name_; }
  void setName(std::optional<std::string> value) { name_ = std::move(value); }

 private:
  int32_t serverId_ = 0;
  std::optional<std::string> name_;
};

}  // namespace quorlane
