/*
 * Builds the option lists that the print settings screens show, and turns a pick or an edited text
 * back into a profile change. Each list function reads what the printer offers and what the
 * profile holds, and marks the row of the current value. applyPick takes the same tag and the row
 * index and writes the matching value, so a list must be applied against the printer state it was
 * built from. Every apply function returns an Outcome telling whether to save the printer list and
 * what to reload, and an empty Outcome when nothing changed.
 */
#include "screens/settings/PrintSettingsChoices.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/util/StringUtils.h"
#include "platform/foundation/Localization.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

namespace {

// Tenths of a millimetre in an inch, the unit of photo sizes here; a 4-inch side is 1016.
constexpr int kTenthsPerInch = 254;
constexpr int kMaxCopies = 99;
constexpr int kMaxMargin = 999;     // tenths of a millimetre
// Custom page side limit in millimetres; sides are stored in tenths.
constexpr int kMaxSideMm = 999;

// Equal ids of two records that both have one; a record without an id
// matches nothing.
template <class Record>
bool sameServerId(const std::shared_ptr<Record>& a, const std::shared_ptr<Record>& b) {
  // The id is checked before comparing, so two records that both lack an id never count as the
  // same.
  return a && b && a->serverId() && a->serverId() == b->serverId();
}

// Unchanged when both are the same record by id, or both are none.
template <class Record>
bool unchanged(const std::shared_ptr<Record>& next, const std::shared_ptr<Record>& current) {
  // Two absent records are unchanged; one absent and one present always counts as a change.
  return (!next && !current) || sameServerId(next, current);
}

int photoCode(const HXProfile::Size& size) {
  // Integer division drops any remainder. 1016 by 1524 gives 4 and 6, so code 406; a side that is
  // not a whole number of inches rounds down.
  return static_cast<int>(size.width) / kTenthsPerInch * 100 + static_cast<int>(size.height) / kTenthsPerInch;
}

HXProfile::Size photoSizeOfCode(int code) {
  // Inverse for the table codes: 507 gives 5 × 254 by 7 × 254, that is 1270 by 1778.
  return {double(code / 100 * kTenthsPerInch), double(code % 100 * kTenthsPerInch)};
}

// The photo size codes that fit the profile's paper, in table order.
std::vector<int> offeredPhotoCodes(const HXProfile& profile) {
  auto paper = profile.getPaperSize();
  std::vector<int> codes;
  for (int code : PrintSettingsChoices::photoSizes()) {
    // Original and fit are offered on every paper. As a size, 9999 would be 99 inches square and
    // would never fit.
    bool special = code == PrintSettingsChoices::kFitPhoto || code == PrintSettingsChoices::kOriginalPhoto;
    auto size = photoSizeOfCode(code);
    // Both sides must fit as given; a size is not turned around to fit the paper.
    if (special || (size.width <= paper.width && size.height <= paper.height)) codes.push_back(code);
  }
  return codes;
}

// The last entry not above `value`; 0 when none is.
template <class T>
int lastNotAbove(const std::vector<T>& values, T value) {
  // The values are taken as ascending. A font size of 13 marks index 4 (12), 7 marks 0 (8), and a
  // web zoom of 3 marks index 3 (2).
  int marked = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] <= value) marked = int(i);
  }
  return marked;
}

// Shorthand for a change that must be saved.
PrintSettingsChoices::Outcome written(PrintSettingsChoices::Reload reload) { return {true, reload}; }

}  // namespace

const std::vector<int>& PrintSettingsChoices::fontSizes() {
  static const std::vector<int> sizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  return sizes;
}

const std::vector<int>& PrintSettingsChoices::photoSizes() {
  // The two special codes lead, so the image's own size and fit come first in every photo list.
  static const std::vector<int> codes{kOriginalPhoto, kFitPhoto, 406, 507, 810, 1013, 1114, 1020, 1620, 2024, 2030};
  return codes;
}

const std::vector<float>& PrintSettingsChoices::webZooms() {
  // Zoom 0 stands for fitting to the page.
  static const std::vector<float> zooms{0, 0.5f, 1, 2, 4, 8};
  return zooms;
}

const std::vector<std::string>& PrintSettingsChoices::protocols() {
  static const std::vector<std::string> list{"_pdl-datastream._tcp.", "_printer._tcp.", "_ipp._tcp.", "BJNP",
                                             "WSD/WPRT"};
  return list;
}

std::string PrintSettingsChoices::webZoomText(float zoom) {
  if (zoom == 0) return "Fit to page";
  // Only zooms with a fraction take the one-decimal form; whole ones print without a point.
  if (zoom != std::floor(zoom)) return fmt::format("{:.1f}x", zoom);
  return fmt::format("{}x", static_cast<int>(zoom));
}

PrintSettingsChoices::List PrintSettingsChoices::paperList(const HXPrinter& printer, const HXProfile& profile) {
  List list{{}, 0, localized("options.paper"), kPaper};
  for (size_t i = 0; i < printer.papers().size(); ++i) {
    list.items.push_back(printer.papers()[i]->title().value_or(""));
    // Rows follow the printer's paper order, so a row index is also the paper index that applyPick
    // reads back.
    if (sameServerId(printer.papers()[i], profile.paper())) list.selected = int(i);
  }
  // A printer without papers still shows one row. applyPick then sees the counts differ and treats
  // the pick as no paper.
  if (list.items.empty()) list.items.push_back("Letter");
  return list;
}

std::optional<PrintSettingsChoices::List> PrintSettingsChoices::orientationList(const HXPrinter& printer,
                                                                                const HXProfile& profile) {
  if (!printer.hasLandscape()) return std::nullopt;
  return List{{localized("options.orientation.portrait"), localized("options.orientation.landscape")},
              profile.landscape() ? 1 : 0,
              localized("options.orientation"),
              kOrientation};
}

PrintSettingsChoices::List PrintSettingsChoices::binList(const HXPrinter& printer, const HXProfile& profile) {
  List list{{localized("options.printer-default")}, 0, localized("options.bin"), kBin};
  for (size_t i = 0; i < printer.bins().size(); ++i) {
    list.items.push_back(printer.bins()[i]->title().value_or(""));
    // Row 0 is the printer default, so bin i sits at row i + 1.
    if (sameServerId(printer.bins()[i], profile.bin())) list.selected = int(i + 1);
  }
  return list;
}

std::optional<PrintSettingsChoices::List> PrintSettingsChoices::colorList(const HXPrinter& printer,
                                                                          const HXProfile& profile) {
  if (!printer.hasColor()) return std::nullopt;
  return List{{localized("options.printer-default"), localized("options.color.mono"), localized("options.color.color")},
              int(profile.color()),
              localized("options.color"),
              kColor};
}

std::optional<PrintSettingsChoices::List> PrintSettingsChoices::qualityList(const HXPrinter& printer,
                                                                            const HXProfile& profile) {
  if (printer.qualities().empty()) return std::nullopt;
  // The qualities are ordered by key, so showing and applying agree.
  List list{{localized("options.printer-default")}, 0, localized("options.quality"), kQuality};
  for (const auto& [key, text] : printer.qualities()) {
    list.items.push_back(text);
    // Row 0, the default, stays marked when the profile's quality matches none of the keys.
    if (profile.quality() == key) list.selected = int(list.items.size() - 1);
  }
  return list;
}

PrintSettingsChoices::List PrintSettingsChoices::bluetoothQualityList(const std::string& shown) {
  std::string byDefault = localized("options.printer-default");
  // Any shown text other than the default marks the dithering row.
  return List{{byDefault, localized("options.printer-dithering")}, shown != byDefault ? 1 : 0,
              localized("options.quality"), kQuality};
}

PrintSettingsChoices::List PrintSettingsChoices::photoSizeList(const HXProfile& profile) {
  List list{{}, 0, localized("options.image-size"), kPhotoSize};
  // A current size that is not among the offered codes leaves row 0 marked.
  int current = photoCode(profile.photoSize());
  for (int code : offeredPhotoCodes(profile)) {
    if (code == kFitPhoto) {
      list.items.push_back(localized("options.image-size.fit"));
    } else if (code == kOriginalPhoto) {
      list.items.push_back(localized("options.image-size.original"));
    } else {
      // Codes read as width by height, so 1114 shows as "11 x 14 in".
      list.items.push_back(fmt::format("{} x {} in", code / 100, code % 100));
    }
    if (code == current) list.selected = int(list.items.size() - 1);
  }
  return list;
}

PrintSettingsChoices::List PrintSettingsChoices::fontSizeList(const HXProfile& profile) {
  List list{{}, lastNotAbove(fontSizes(), profile.fontSize()),
            fmt::format("{}, pt", localized("options.font-size")), kFontSize};
  for (int size : fontSizes()) list.items.push_back(fmt::format("{}", size));
  return list;
}

PrintSettingsChoices::List PrintSettingsChoices::webZoomList(const HXProfile& profile) {
  List list{{}, lastNotAbove(webZooms(), profile.webZoom()), localized("options.web-zoom"), kWebZoom};
  for (float zoom : webZooms()) list.items.push_back(webZoomText(zoom));
  return list;
}

PrintSettingsChoices::List PrintSettingsChoices::encryptionList(const HXProfile& profile) {
  return List{{localized("options.no"), localized("options.yes")}, profile.encryptIfPossible() ? 1 : 0,
              localized("options.encryption"), kEncryption};
}

PrintSettingsChoices::List PrintSettingsChoices::protocolList(const HXPrinter& selected,
                                                              const std::vector<std::shared_ptr<HXPrinter>>& printers) {
  // -1 leaves no row marked when the selected printer's own protocol is not listed.
  List list{{}, -1, localized("options.protocol"), kProtocol};
  for (const auto& protocol : protocols()) {
    bool listed = std::any_of(printers.begin(), printers.end(), [&](const std::shared_ptr<HXPrinter>& p) {
      // A protocol is listed when some entry in the selected printer's group can be reached by it.
      return p->protocol() == protocol && p->groupsWith(selected);
    });
    if (!listed) continue;
    // Taken before the push, so it is the index the item is about to get.
    if (selected.protocol() == protocol) list.selected = int(list.items.size());
    list.items.push_back(HXPrinter::protocolName(protocol, false).value_or(""));
  }
  return list;
}

PrintSettingsChoices::Outcome PrintSettingsChoices::applyPick(const HXPrinter& printer, HXProfile& profile, int tag,
                                                              int index, size_t itemCount) {
  // A negative row is a pick of nothing.
  if (index < 0) return {};
  const size_t at = size_t(index);
  switch (tag) {
    case kPaper: {
      // A list of other length was not made from these papers.
      std::shared_ptr<HXPaper> paper;
      // For example, a list of 3 papers picked at row 1 while the printer now has 4 papers gives
      // no paper. That clears the profile's paper unless it already had none.
      if (printer.papers().size() == itemCount && at < itemCount) paper = printer.papers()[at];
      if (unchanged(paper, profile.paper())) return {};
      profile.setPaper(paper);
      return written(Reload::Pages);
    }
    case kOrientation: {
      // Row 1 is landscape; any other row means portrait.
      bool landscape = index == 1;
      if (landscape == profile.landscape()) return {};
      profile.setLandscape(landscape);
      return written(Reload::Pages);
    }
    case kBin: {
      std::shared_ptr<HXBin> bin;
      // Row 0, the printer default, clears the bin; row i picks bins()[i - 1].
      if (at > 0 && printer.bins().size() + 1 == itemCount && at < itemCount) bin = printer.bins()[at - 1];
      if (unchanged(bin, profile.bin())) return {};
      profile.setBin(bin);
      return written(Reload::Table);
    }
    case kColor:
      // The row is stored as the colour value, matching how colorList marks it.
      if (index == profile.color()) return {};
      profile.setColor(index);
      return written(Reload::Table);
    case kQuality: {
      std::optional<std::string> key;
      const auto& qualities = printer.qualities();
      // Row i picks the key at position i - 1 in the map's key order, the same order qualityList
      // shows.
      if (at > 0 && qualities.size() + 1 == itemCount && at < itemCount) key = std::next(qualities.begin(), long(at - 1))->first;
      // Picking the default always rewrites it.
      if (key && key == profile.quality()) return {};
      profile.setQuality(key);
      return written(Reload::Table);
    }
    case kFontSize:
      // Rows index fontSizes() directly; a row past its end writes nothing.
      if (at >= fontSizes().size() || fontSizes()[at] == profile.fontSize()) return {};
      profile.setFontSize(fontSizes()[at]);
      return written(Reload::Pages);
    case kPhotoSize: {
      // Recomputed from the same profile as photoSizeList, so the rows map to the codes that were
      // shown.
      auto codes = offeredPhotoCodes(profile);
      if (at >= codes.size()) return {};
      auto size = photoSizeOfCode(codes[at]);
      // Picking fit stores 99 by 99 inches, 25146 square, as the size.
      if (size == profile.photoSize()) return {};
      profile.setPhotoSize(size);
      return written(Reload::Pages);
    }
    case kWebZoom:
      if (at >= webZooms().size() || webZooms()[at] == profile.webZoom()) return {};
      profile.setWebZoom(webZooms()[at]);
      return written(Reload::Pages);
    case kEncryption:
      // Saved with the next commit of the list.
      profile.setEncryptIfPossible(index != 0);
      // Not saved here, and the table is reloaded even when the value did not change.
      return {false, Reload::Table};
    default:
      // Margin, copies and protocol have their own functions, so they change nothing here.
      return {};
  }
}

PrintSettingsChoices::Outcome PrintSettingsChoices::applyCopies(HXProfile& profile, const std::string& text) {
  // Clamped to 1 through 99: "0" gives 1 and "250" gives 99.
  int copies = std::clamp(intValue(text), 1, kMaxCopies);
  if (copies == profile.copies()) return {};
  profile.setCopies(copies);
  return written(Reload::Table);
}

PrintSettingsChoices::Outcome PrintSettingsChoices::applyMargin(HXProfile& profile, const std::string& text) {
  // Capped before scaling, so a long row of digits cannot overflow.
  int margin = std::clamp(intValue(text), 0, kMaxMargin) * 10;
  margin = std::min(margin, kMaxMargin);
  if (margin == profile.margin()) return {};
  profile.setMargin(margin);
  return written(Reload::Pages);
}

PrintSettingsChoices::Outcome PrintSettingsChoices::applyCustomSize(HXProfile& profile, int widthMm, int heightMm) {
  // A page without width or height cannot be laid out.
  if (widthMm <= 0 || heightMm <= 0) return {};
  // Stored in tenths of a millimetre: 210 by 297 gives 2100 by 2970, and a side over 999 mm is cut
  // to 9990.
  int width = std::min(widthMm, kMaxSideMm) * 10;
  int height = std::min(heightMm, kMaxSideMm) * 10;
  if (width == profile.customWidth() && height == profile.customHeight()) return {};
  profile.setCustomWidth(width);
  profile.setCustomHeight(height);
  return written(Reload::Pages);
}

std::shared_ptr<HXPrinter> PrintSettingsChoices::protocolPick(const HXPrinter& selected,
                                                              const std::vector<std::shared_ptr<HXPrinter>>& printers,
                                                              const std::string& item) {
  std::optional<std::string> picked;
  for (const auto& protocol : protocols()) {
    // Maps the shown name back to its protocol string; if two protocols share a name, the later
    // one wins.
    if (HXPrinter::protocolName(protocol, false) == item) picked = protocol;
  }
  // No entry is chosen when the name is unknown or is the selected printer's own protocol.
  if (!picked || picked == selected.protocol()) return nullptr;
  for (const auto& printer : printers) {
    // The first entry in the same group that is reachable by that protocol is returned.
    if (printer->protocol() == picked && printer->groupsWith(selected)) return printer;
  }
  return nullptr;
}

}  // namespace quorlane
