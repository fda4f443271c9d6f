#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/archive/Coding.h"

namespace quorlane {

class HXBin;
class HXPaper;
class HXPrinter;

// The print choices a user made for one printer. Lengths are whole tenths of
// a millimetre. Edited on the main thread only; a job reads the copy in its
// printer snapshot (HXPrinter::snapshot), never the live profile.
class HXProfile : public Coding {
 public:
  struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
  };

  HXProfile() = default;

  // Archived as "Profile".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  // US Letter rounded to whole millimetres.
  static Size defaultPaperSize() { return {2160, 2790}; }
  // The paper of the user's paper locale, for pages laid out without a
  // chosen paper: Letter in the United States, A4 elsewhere.
  static Size localeDefaultPaperSize();
  // Its name as the drivers spell it: "Letter" or "A4".
  static std::string localeDefaultPaperName();

  std::shared_ptr<HXPaper> paper() const { return paper_; }
  void setPaper(std::shared_ptr<HXPaper> value) { paper_ = std::move(value); }
  std::shared_ptr<HXBin> bin() const { return bin_; }
  void setBin(std::shared_ptr<HXBin> value) { bin_ = std::move(value); }
  bool landscape() const { return landscape_; }
  void setLandscape(bool value) { landscape_ = value; }
  // 0 the printer's default, 1 monochrome, 2 colour.
  int64_t color() const { return color_; }
  void setColor(int64_t value) { color_ = value; }
  int32_t margin() const { return margin_; }
  void setMargin(int32_t value) { margin_ = value; }
  int32_t copies() const { return copies_; }
  void setCopies(int32_t value) { copies_ = value; }
  // Base text size in points.
  int32_t fontSize() const { return fontSize_; }
  void setFontSize(int32_t value) { fontSize_ = value; }
  // A 0 dimension leaves that dimension to the printable area.
  Size photoSize() const { return photoSize_; }
  void setPhotoSize(Size value) { photoSize_ = value; }
  int32_t customWidth() const { return customWidth_; }
  void setCustomWidth(int32_t value) { customWidth_ = value; }
  int32_t customHeight() const { return customHeight_; }
  void setCustomHeight(int32_t value) { customHeight_ = value; }
  // A key of the printer's qualities; none until the user picks one.
  std::optional<std::string> quality() const { return quality_; }
  void setQuality(std::optional<std::string> value) { quality_ = std::move(value); }
  // 0 fits web content to the printable width; otherwise the zoom factor.
  float webZoom() const { return webZoom_; }
  void setWebZoom(float value) { webZoom_ = value; }
  // Overrides the printer's own driver while the profile exists.
  std::optional<std::string> driver() const { return driver_; }
  void setDriver(std::optional<std::string> value) { driver_ = std::move(value); }
  bool encryptIfPossible() const { return encryptIfPossible_; }
  void setEncryptIfPossible(bool value) { encryptIfPossible_ = value; }

  // Fits the choices to what the printer can do now: its default paper, no
  // tray, no quality; landscape and colour only where the printer has them.
  void resetFromPrinter(const HXPrinter& printer);

  // The paper's own size, whatever the orientation: the custom size for a
  // custom paper, Letter when no paper is chosen.
  Size getPaperSize() const;

 private:
  std::shared_ptr<HXPaper> paper_;
  std::shared_ptr<HXBin> bin_;
  bool landscape_ = false;
  int64_t color_ = 0;
  int32_t margin_ = 200;
  int32_t copies_ = 1;
  int32_t fontSize_ = 12;
  Size photoSize_{1016, 1524};  // 4 x 6 inches
  int32_t customWidth_ = 2160;
  int32_t customHeight_ = 2790;
  std::optional<std::string> quality_;
  float webZoom_ = 0;
  std::optional<std::string> driver_;
  bool encryptIfPossible_ = false;
};

}  // namespace quorlane
