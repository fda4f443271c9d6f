/*
 * Builds the print options table for whichever printer the globals name as current, and turns taps
 * on it into pushed lists and editors. Every row is read again from the printer and its profile on
 * each reload; only the Bluetooth quality text and whether the user changed it are held here. A
 * tap opens a SettingValuesController, EditingViewController, SizeEditController or
 * DriverController with this object as its delegate, and the tag set at push time picks what the
 * callback applies. Each callback pops the pushed screen, then passes the outcome from
 * PrintSettingsChoices to finish, which saves and reloads the table, the preview or both.
 */
#include "screens/settings/PrintSettingsController.h"

#include <cmath>

#include <fmt/format.h>

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PageProvider.h"
#include "screens/cells/BaseCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/views/Palette.h"

namespace quorlane {

namespace {
// A photo width equal to this value reads as the fit choice in the extra row; width 0 reads as
// original, and anything else is shown in inches.
constexpr double kFitPhotoSide = 25146;

// Read from the globals on every call, so each method sees the printer selected at that moment; it
// may be null.
std::shared_ptr<HXPrinter> selectedPrinter() { return globals().currentPrinter; }

// Null both when no printer is selected and when the printer has no profile; the edit callbacks
// stop on either.
std::shared_ptr<HXProfile> selectedProfile() {
  auto printer = selectedPrinter();
  return printer ? printer->profile() : nullptr;
}

// One wrapper held in a function-local static and shared by every controller; it stays empty until
// setWizardWrapper is called, and pushWrapped checks that before calling it.
PrintSettingsController::WizardWrapper& wizardWrapper() {
  static PrintSettingsController::WizardWrapper wrapper;
  return wrapper;
}
}  // namespace

// The constructor is private, so this is the only way to get a controller with its table already
// wired to it as data source and delegate.
std::shared_ptr<PrintSettingsController> PrintSettingsController::create() {
  auto controller = std::shared_ptr<PrintSettingsController>(new PrintSettingsController());
  controller->tableView_ = std::make_shared<ui::TableView>();
  controller->tableView_->setBackgroundColor(Palette::background());
  controller->tableView_->setDataSource(controller);
  controller->tableView_->setDelegate(controller);
  controller->tableView_->setRowHeight(kRowHeight);
  return controller;
}

// Adds one header height and the rows times kRowHeight for each section to a base of 110. With
// header height H, a type 1 printer with extraSection_ 2 that is not AirPrint has 4 sections with
// 8, 1, 2 and 1 rows, giving 110 + 4H + 528.
double PrintSettingsController::tableHeight() const {
  double height = 110;
  for (int s = 0; s < numberOfSections(); ++s) height += TableHeaderView::preferredHeight() + numberOfRows(s) * kRowHeight;
  return height;
}

void PrintSettingsController::reloadPreview() {
  tableView_->reloadData();
  if (auto delegate = delegate_.lock()) delegate->printSettingsController_ReloadPreview();
}

// Counts general, then extra when a content kind is set, then printer for types 1, 3 and 4, then
// trailing. An AirPrint printer loses one: type 1 with no extra gives 1 + 0 + 1 + 1 - 1 = 2, and
// codeForSection then reads section 1 as trailing. With no printer it is 2: general plus either
// extra or trailing.
int PrintSettingsController::numberOfSections() const {
  auto printer = selectedPrinter();
  if (!printer) return 2;
  int type = printer->type();
  int sections = 1 + (extraSection_ != 0 ? 1 : 0) + ((type == 1 || type == 3 || type == 4) ? 1 : 0) + 1;
  if (printer->protocol() == std::string("AIRPRINT")) --sections;
  return sections;
}

// The order of the tests decides the code. Section 0 is always general, even when it is the only
// section, and section 1 is extra whenever extraSection_ is set, even when it is the last.
// Otherwise the last section is trailing and every other section is printer.
int PrintSettingsController::codeForSection(int section) const {
  if (section == 0) return kGeneral;
  if (section == 1 && extraSection_ != 0) return kExtra;
  if (section == numberOfSections() - 1) return kTrailing;
  return kPrinter;
}

// With no printer every section has one row. The 8 general rows match cases 0 to 7 in
// generalRowContent, and a type 3 printer shows only its encryption row.
int PrintSettingsController::numberOfRows(int section) const {
  auto printer = selectedPrinter();
  if (!printer) return 1;
  switch (codeForSection(section)) {
    case kGeneral:
      return 8;
    case kPrinter:
      return printer->type() == 3 ? 1 : 2;
    default:
      return 1;
  }
}

// Only extraSection_ values 1 to 3 name the extra section; any other value, and the trailing
// section, leave it without a title.
std::optional<std::string> PrintSettingsController::headerTitle(int section) const {
  switch (codeForSection(section)) {
    case kGeneral:
      return localized("options.general");
    case kExtra:
      if (extraSection_ == 1) return localized("options.photo");
      if (extraSection_ == 2) return localized("options.text");
      if (extraSection_ == 3) return localized("options.web");
      return std::nullopt;
    case kPrinter:
      return localized("options.printer");
    default:
      return std::nullopt;
  }
}

// With no printer, section 0 shows an inactive "no printer" line and the extra section still shows
// its value from an empty profile; the rest are blank.
PrintSettingsController::Row PrintSettingsController::row(int section, int index) {
  auto printer = selectedPrinter();
  int code = codeForSection(section);
  if (!printer) {
    if (section == 0) return {localized("options.noprinter"), "", false};
    return code == kExtra ? extraRow() : Row{"", "", true};
  }
  switch (code) {
    case kGeneral:
      return generalRow(index);
    case kExtra:
      return extraRow();
    case kPrinter:
      return printerRow(index);
    default:
      return {"", "", true};
  }
}

// Not const because generalRowContent can set currentQualityKey_.
PrintSettingsController::Row PrintSettingsController::generalRow(int index) {
  auto row = generalRowContent(index);
  // Options the printer does not offer; the paper size still shows its value.
  if (!row.active && index != 1) row.value = "N/A";
  return row;
}

// Needs a selected printer, since it reads through it without a check; a default HXProfile is read
// when the printer has no profile. Sizes and margins are held in tenths of a millimetre and shown
// divided by 10, so a display width of 2100 reads as 210 mm.
PrintSettingsController::Row PrintSettingsController::generalRowContent(int index) {
  auto printer = selectedPrinter();
  auto profile = printer->profile();
  HXProfile empty;
  const HXProfile& p = profile ? *profile : empty;
  auto paper = p.paper();
  switch (index) {
    case 0:
      return {localized("options.paper"), paper ? paper->title().value_or("") : "Letter", true};
    case 1: {
      int w, h;
      // A stock paper with a display size uses that size; a custom paper, or one without it, falls
      // back to the profile's paper size. The row is active only for custom paper.
      if (paper && !paper->custom() && paper->displayWidth() != 0 && paper->displayHeight() != 0) {
        w = paper->displayWidth() / 10;
        h = paper->displayHeight() / 10;
      } else {
        auto size = p.getPaperSize();
        w = static_cast<int>(size.width) / 10;
        h = static_cast<int>(size.height) / 10;
      }
      return {localized("options.paper-size"), fmt::format("{} x {} mm", w, h), paper && paper->custom()};
    }
    case 2:
      return {localized("options.orientation"),
              localized(p.landscape() ? "options.orientation.landscape" : "options.orientation.portrait"),
              printer->hasLandscape()};
    case 3:
      return {localized("options.bin"), p.bin() ? p.bin()->title().value_or("") : localized("options.printer-default"),
              true};
    case 4: {
      const char* key = p.color() == 2 ? "options.color.color" : p.color() == 1 ? "options.color.mono"
                                                                              : "options.printer-default";
      return {localized("options.color"), localized(key), printer->hasColor()};
    }
    case 5: {
      // The part of the content type before '/' picks the default: "images/png" gives "images".
      // With no '/', find returns npos and the whole string is kept. Image content shows dithering
      // until the user picks a quality; otherwise a key already stored is kept, or the printer
      // default is stored.
      if (printer->type() == 7) {
        std::string kind;
        if (pageProvider_) kind = pageProvider_->contentType().substr(0, pageProvider_->contentType().find('/'));
        if (kind == "images" && !btQualityWasChanged_) {
          currentQualityKey_ = localized("options.printer-dithering");
        } else if (!currentQualityKey_) {
          currentQualityKey_ = localized("options.printer-default");
        }
        return {localized("options.quality"), *currentQualityKey_, true};
      }
      // Other printers look up the profile's quality in the printer's own table and fall back to
      // the printer default when it is unset or unknown. The row is active only if the printer
      // lists any qualities.
      std::string value = localized("options.printer-default");
      if (auto quality = p.quality()) {
        auto found = printer->qualities().find(*quality);
        if (found != printer->qualities().end()) value = found->second;
      }
      return {localized("options.quality"), value, !printer->qualities().empty()};
    }
    case 6:
      // A margin of 50 reads as "5 mm"; 0 reads as "None".
      return {localized("options.margin"), p.margin() == 0 ? "None" : fmt::format("{} mm", p.margin() / 10), true};
    default:
      // Index 7 and anything past it show the copies.
      return {localized("options.copies"), fmt::format("{}", p.copies()), true};
  }
}

// Also used with no printer, so it reads a default HXProfile then. Photo sizes are divided by 254
// to show inches: 1016 x 1524 reads as "4 x 6 in".
PrintSettingsController::Row PrintSettingsController::extraRow() const {
  auto printer = selectedPrinter();
  auto profile = printer ? printer->profile() : nullptr;
  HXProfile empty;
  const HXProfile& p = profile ? *profile : empty;
  switch (extraSection_) {
    case 1: {
      auto size = p.photoSize();
      std::string value;
      if (size.width == 0) {
        value = localized("options.image-size.original");
      } else if (size.width == kFitPhotoSide) {
        value = localized("options.image-size.fit");
      } else {
        value = fmt::format("{} x {} in", static_cast<int>(size.width) / 254, static_cast<int>(size.height) / 254);
      }
      return {localized("options.image-size"), value, true};
    }
    case 2:
      return {localized("options.font-size"), fmt::format("{} pt", p.fontSize()), true};
    case 3:
      return {localized("options.web-zoom"), PrintSettingsChoices::webZoomText(p.webZoom()), true};
    default:
      return {"", "", true};
  }
}

// A type 3 printer answers with the encryption row for any index. Otherwise index 0 is the driver
// and any other index is the protocol.
PrintSettingsController::Row PrintSettingsController::printerRow(int index) const {
  auto printer = selectedPrinter();
  if (printer->type() == 3) {
    auto profile = printer->profile();
    return {localized("options.encryption"),
            localized(profile && profile->encryptIfPossible() ? "options.yes" : "options.no"), true};
  }
  if (index == 0) {
    auto driver = printer->selectedDriver();
    auto code = HXPrinter::driverCode(driver);
    auto title = HXPrinter::driverTitle(driver);
    // A profile without a driver reads as a dash, never as an empty " ()".
    std::string shown = code && !code->empty() ? fmt::format("{} ({})", *code, title.value_or("")) : "-";
    return {localized("options.driver"), shown, true};
  }
  return {localized("options.protocol"), HXPrinter::protocolName(printer->protocol(), false).value_or(""), true};
}

// Cells are reused under one identifier, so every branch below sets the font, colour, accessory
// and selection style again, and no earlier row's look carries over.
std::shared_ptr<ui::TableViewCell> PrintSettingsController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier("settingsCell");
  if (!cell) cell = ui::make<BaseCell>(ui::TableViewCellStyle::Subtitle, "settingsCell");
  auto content = row(path.section, path.row);
  // With a printer, rows in the trailing section always look inactive, whatever their content
  // says.
  bool trailing = codeForSection(path.section) == kTrailing && selectedPrinter();
  cell->textLabel()->setFont(ui::Font::boldSystemFontOfSize(15));
  cell->textLabel()->setText(content.title);
  cell->detailTextLabel()->setText(content.value);
  // Active rows with a title get the disclosure arrow. Rows without a title stay grey but keep the
  // default selection style, while inactive titled rows cannot highlight.
  if (content.active && !trailing && !content.title.empty()) {
    cell->textLabel()->setTextColor(Palette::settingsTitle());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
  } else {
    cell->textLabel()->setTextColor(ui::Color::systemGrayColor());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(content.title.empty() ? ui::TableViewCellSelectionStyle::Default
                                                  : ui::TableViewCellSelectionStyle::None);
  }
  return cell;
}

std::shared_ptr<ui::View> PrintSettingsController::tableView_viewForHeaderInSection(ui::TableView& table,
                                                                                   int section) {
  // The trailing section has no header view.
  if (codeForSection(section) == kTrailing) return nullptr;
  return TableHeaderView::headerWithWidth(table.width(), headerTitle(section).value_or(""));
}

void PrintSettingsController::tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                        const ui::IndexPath&) {
  // Separators run the full width.
  table.setSeparatorInset({});
  table.setLayoutMargins({});
  cell.setLayoutMargins({});
}

// Nothing opens without a printer, and taps in the trailing section do nothing. The row is
// deselected after the handler has pushed its screen.
void PrintSettingsController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (!selectedPrinter()) return;
  switch (codeForSection(path.section)) {
    case kGeneral:
      openGeneralRow(path.row);
      break;
    case kExtra:
      openExtraRow();
      break;
    case kPrinter:
      openPrinterRow(path.row);
      break;
    default:
      break;
  }
  table.deselectRowAtIndexPath(path, true);
}

// Static, so it changes what every controller wraps from then on.
void PrintSettingsController::setWizardWrapper(WizardWrapper wrapper) { wizardWrapper() = std::move(wrapper); }

// Stops when the printer has no profile. The index follows the rows that generalRowContent shows.
void PrintSettingsController::openGeneralRow(int index) {
  auto printer = selectedPrinter();
  auto profile = printer->profile();
  if (!profile) return;
  using Choices = PrintSettingsChoices;
  switch (index) {
    case 0:
      return show(Choices::paperList(*printer, *profile));
    case 1: {
      // Only a custom paper can be resized; the editor is pushed without the wizard wrapper and
      // starts in millimetres, so 2100 shows as 210.
      if (!profile->paper() || !profile->paper()->custom()) return;
      auto editor = std::make_shared<SizeEditController>(ui::TableViewStyle::Grouped);
      editor->setDelegate(std::static_pointer_cast<SizeEditControllerDelegate>(shared_from_this()));
      editor->setTitle(fmt::format("{}, mm", localized("options.paper-size")));
      editor->setWidth(profile->customWidth() / 10);
      editor->setHeight(profile->customHeight() / 10);
      if (auto navigation = customNavigationController()) navigation->pushViewController(editor, true);
      return;
    }
    case 2:
      // The orientation and colour lists may be absent, and then the tap opens nothing.
      if (auto list = Choices::orientationList(*printer, *profile)) show(*list);
      return;
    case 3:
      return show(Choices::binList(*printer, *profile));
    case 4:
      if (auto list = Choices::colorList(*printer, *profile)) show(*list);
      return;
    case 5:
      // The Bluetooth list is built from the text the quality row shows now, read through row(0,
      // 5), which can also set currentQualityKey_.
      if (printer->type() == HXPrinter::kTypeBluetooth) return show(Choices::bluetoothQualityList(row(0, 5).value));
      if (auto list = Choices::qualityList(*printer, *profile)) show(*list);
      return;
    case 6:
      // The tag tells editingViewController_Done which value to apply.
      return showEditor(Choices::kMargin, profile->margin() / 10, "options.margin",
                        fmt::format("{}, mm", localized("options.margin")));
    case 7:
      return showEditor(Choices::kCopies, profile->copies(), "options.copies", localized("options.copies"));
    default:
      return;
  }
}

// extraSection_ picks the list, the same way it picks the row in extraRow.
void PrintSettingsController::openExtraRow() {
  auto profile = selectedPrinter()->profile();
  if (!profile) return;
  switch (extraSection_) {
    case 1:
      return show(PrintSettingsChoices::photoSizeList(*profile));
    case 2:
      return show(PrintSettingsChoices::fontSizeList(*profile));
    case 3:
      return show(PrintSettingsChoices::webZoomList(*profile));
    default:
      return;
  }
}

// Online printers open the encryption list for their only row. Index 0 opens the driver chooser,
// which is wrapped in wizard mode. Any other index opens the protocol list built from all known
// printers, and opens nothing when there is no printer list.
void PrintSettingsController::openPrinterRow(int index) {
  auto printer = selectedPrinter();
  if (printer->type() == HXPrinter::kTypeInet) {
    if (auto profile = printer->profile()) show(PrintSettingsChoices::encryptionList(*profile));
    return;
  }
  if (index == 0) {
    auto chooser = std::make_shared<DriverController>();
    chooser->setDelegate(std::static_pointer_cast<DriverControllerDelegate>(shared_from_this()));
    return pushWrapped(chooser);
  }
  if (auto list = globals().printerList) show(PrintSettingsChoices::protocolList(*printer, list->printers()));
}

// The value is shown as a whole number in a number pad field.
void PrintSettingsController::showEditor(int tag, int value, const std::string& placeholderKey, std::string title) {
  auto editor = std::make_shared<EditingViewController>(ui::TableViewStyle::Grouped);
  editor->setTag(tag);
  editor->setDelegate(std::static_pointer_cast<EditingViewControllerDelegate>(shared_from_this()));
  editor->setTitle(std::move(title));
  editor->textField()->setText(fmt::format("{}", value));
  editor->textField()->setPlaceholder(localized(placeholderKey));
  editor->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
  // The editors are pushed as they are, also inside the wizard.
  if (auto navigation = customNavigationController()) navigation->pushViewController(editor, true);
}

// The tag comes back in settingValuesController_SelectedItem and picks how the tapped index is
// applied.
void PrintSettingsController::showSettingValues(std::vector<std::string> items, int selected, std::string title,
                                                int tag) {
  auto list = std::make_shared<SettingValuesController>();
  list->setDelegate(std::static_pointer_cast<SettingValuesControllerDelegate>(shared_from_this()));
  list->setTag(tag);
  list->setTitle(std::move(title));
  list->setItems(std::move(items));
  list->setSelectedIndex(selected);
  pushWrapped(list);
}

// Without a navigation stack nothing is pushed; the wrapper is used only when this controller is
// in wizard mode and a wrapper has been set.
void PrintSettingsController::pushWrapped(std::shared_ptr<ui::ViewController> controller) {
  auto navigation = customNavigationController();
  if (!navigation) return;
  if (wizard_ && wizardWrapper()) controller = wizardWrapper()(std::move(controller));
  navigation->pushViewController(controller, true);
}

void PrintSettingsController::pop() {
  if (auto navigation = customNavigationController()) navigation->popViewControllerAnimated(true);
}

// A commit saves the printer list. A pages reload goes through reloadPreview, which reloads the
// table and tells the delegate, while a table reload leaves the preview alone; any other value
// reloads nothing.
void PrintSettingsController::finish(PrintSettingsChoices::Outcome outcome) {
  if (outcome.commit) {
    if (auto list = globals().printerList) list->commitChanges();
  }
  if (outcome.reload == PrintSettingsChoices::Reload::Pages) {
    reloadPreview();
  } else if (outcome.reload == PrintSettingsChoices::Reload::Table) {
    tableView_->reloadData();
  }
}

// The list is popped before any check, so it closes even when no printer is selected.
void PrintSettingsController::settingValuesController_SelectedItem(SettingValuesController& list) {
  auto picked = list.shared();  // the pop releases it
  pop();
  auto printer = selectedPrinter();
  if (!printer) return;
  const int index = list.selectedIndex();
  // Index 1 is dithering and any other index is the printer default. Setting the flag stops
  // generalRowContent from putting dithering back for image content.
  if (list.tag() == PrintSettingsChoices::kQuality && printer->type() == HXPrinter::kTypeBluetooth) {
    // The Bluetooth quality lives here and goes to the print manager, not the profile.
    btQualityWasChanged_ = true;
    currentQualityKey_ = localized(index == 1 ? "options.printer-dithering" : "options.printer-default");
    return finish({false, PrintSettingsChoices::Reload::Table});
  }
  if (list.tag() == PrintSettingsChoices::kProtocol) {
    // The tapped row must index the items before its text is used to find the sibling printer.
    // This path reloads nothing itself.
    if (index < 0 || size_t(index) >= list.items().size()) return;
    auto printers = globals().printerList;
    if (!printers) return;
    // The preview follows the new selection back to its own page.
    if (auto sibling = PrintSettingsChoices::protocolPick(*printer, printers->printers(), list.items()[size_t(index)])) {
      printers->setSelectedPrinter(sibling);
    }
    return;
  }
  auto profile = printer->profile();
  if (!profile) return;
  // The item count goes along so applyPick can judge the index against the list that was shown.
  finish(PrintSettingsChoices::applyPick(*printer, *profile, list.tag(), index, list.items().size()));
}

// The field's text goes unparsed to the apply function. A tag other than copies or margin only
// closes the editor.
void PrintSettingsController::editingViewController_Done(EditingViewController& editor) {
  auto done = editor.shared();  // the pop releases it
  pop();
  auto profile = selectedProfile();
  if (!profile) return;
  const std::string& text = editor.textField()->text();
  if (editor.tag() == PrintSettingsChoices::kCopies) finish(PrintSettingsChoices::applyCopies(*profile, text));
  if (editor.tag() == PrintSettingsChoices::kMargin) finish(PrintSettingsChoices::applyMargin(*profile, text));
}

// The editor returns whole millimetres already clamped to its range.
void PrintSettingsController::sizeEditController_Done(SizeEditController& editor) {
  auto done = editor.shared();  // the pop releases it
  pop();
  auto profile = selectedProfile();
  if (!profile) return;
  finish(PrintSettingsChoices::applyCustomSize(*profile, editor.width(), editor.height()));
}

// The chooser is popped before the table and preview reload with the new driver.
void PrintSettingsController::driverController_ChangedDriver() {
  pop();
  reloadPreview();
}

}  // namespace quorlane
