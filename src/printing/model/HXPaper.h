#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/archive/Coding.h"
#include "printing/model/AtomicText.h"

namespace quorlane {

class XmlElement;

// One paper size a printer offers. Sizes are whole tenths of a millimetre.
class HXPaper : public Coding {
 public:
  HXPaper() = default;
  // A paper of the online service: a "paper-format" or "paper" element.
  static std::shared_ptr<HXPaper> initWithXml(const XmlElement& element);

  // Archived as "Paper".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  std::optional<std::string> serverId() const { return serverId_.get(); }
  void setServerId(std::optional<std::string> value) { serverId_.set(std::move(value)); }
  std::optional<std::string> title() const { return title_.get(); }
  void setTitle(std::optional<std::string> value) { title_.set(std::move(value)); }

  // The size pages are rendered at and the driver is given.
  int32_t width() const { return width_; }
  void setWidth(int32_t value) { width_ = value; }
  int32_t height() const { return height_; }
  void setHeight(int32_t value) { height_ = value; }

  // The size shown to the user; 0 where the source knows only one size.
  int32_t displayWidth() const { return displayWidth_; }
  void setDisplayWidth(int32_t value) { displayWidth_ = value; }
  int32_t displayHeight() const { return displayHeight_; }
  void setDisplayHeight(int32_t value) { displayHeight_ = value; }

  // A paper without a fixed size: the profile's custom width and height apply.
  bool custom() const { return custom_; }
  void setCustom(bool value) { custom_ = value; }

 private:
  AtomicText serverId_;
  AtomicText title_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t displayWidth_ = 0;
  int32_t displayHeight_ = 0;
  bool custom_ = false;
};

}  // namespace quorlane
