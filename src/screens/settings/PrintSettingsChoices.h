#pragma once
// The option lists behind the print settings rows and the rules that write a
// pick back to the printer's profile. They are plain functions of the printer
// and its profile, so the screens only push, pop and reload.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorlane {

class HXPrinter;
class HXProfile;

class PrintSettingsChoices {
 public:
  // Which option a value list or an editor stands for.
  enum Tag {
    kPaper = 0,
    kOrientation = 2,
    kBin = 3,
    kColor = 4,
    kQuality = 5,
    kMargin = 6,
    kCopies = 7,
    kFontSize = 100,
    kPhotoSize = 101,
    kWebZoom = 102,
    kProtocol = 200,
    kEncryption = 201,
  };
  // What a change needs shown again: nothing, the settings table, or the
  // pages too (the geometry or the content's layout changed).
  enum class Reload { None, Table, Pages };
  struct Outcome {
    bool commit = false;  // save the printer list
    Reload reload = Reload::None;
    bool operator==(const Outcome&) const = default;
  };
  // A list to show: its items, the marked row (-1: none), title and tag.
  struct List {
    std::vector<std::string> items;
    int selected = 0;
    std::string title;
    int tag = 0;
  };

  // Photo size codes are WWHH in whole inches; 0 is the image's own size and
  // 9999 fits the page.
  static constexpr int kOriginalPhoto = 0;
  static constexpr int kFitPhoto = 9999;
  static const std::vector<int>& fontSizes();
  static const std::vector<int>& photoSizes();
  static const std::vector<float>& webZooms();

  // "Fit to page", "0.5x" or "2x".
  static std::string webZoomText(float zoom);
  // The Wi-Fi protocols a printer entry can be reached by, in list order.
  static const std::vector<std::string>& protocols();

  static List paperList(const HXPrinter& printer, const HXProfile& profile);
  // None when the printer cannot print that way.
  static std::optional<List> orientationList(const HXPrinter& printer, const HXProfile& profile);
  static List binList(const HXPrinter& printer, const HXProfile& profile);
  static std::optional<List> colorList(const HXPrinter& printer, const HXProfile& profile);
  static std::optional<List> qualityList(const HXPrinter& printer, const HXProfile& profile);
  // Bluetooth printers: `shown` is the value the quality row shows.
  static List bluetoothQualityList(const std::string& shown);
  static List photoSizeList(const HXProfile& profile);
  static List fontSizeList(const HXProfile& profile);
  static List webZoomList(const HXProfile& profile);
  static List encryptionList(const HXProfile& profile);
  // The protocols by which `selected` is listed in `printers`.
  static List protocolList(const HXPrinter& selected, const std::vector<std::shared_ptr<HXPrinter>>& printers);

  // Writes the pick at `index` of a list of `itemCount` items with `tag` (not
  // the Bluetooth quality and the protocol, which change no profile).
  static Outcome applyPick(const HXPrinter& printer, HXProfile& profile, int tag, int index, size_t itemCount);
  // The editors' texts.
  static Outcome applyCopies(HXProfile& profile, const std::string& text);
  static Outcome applyMargin(HXProfile& profile, const std::string& text);
  // Whole millimetres; a zero side keeps the previous custom size.
  static Outcome applyCustomSize(HXProfile& profile, int widthMm, int heightMm);
  // The grouped entry to select for the picked protocol item; none when the
  // pick is the selected printer's own protocol or no entry has it.
  static std::shared_ptr<HXPrinter> protocolPick(const HXPrinter& selected,
                                                 const std::vector<std::shared_ptr<HXPrinter>>& printers,
                                                 const std::string& item);
};

}  // namespace quorlane
