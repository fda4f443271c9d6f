#pragma once
// The button-grid main menu: seven content sources as large rounded buttons
// in a scroll view, with the selected printer always in view. On the phone a
// two-column grid over a printer row; on the tablet the permanent strip (or,
// in landscape, column) of HXRootViewControllerIPad, with a printers button.
// The buttons open what the list menu's rows open.

#include <array>
#include <memory>
#include <optional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace ui {
class Button;
class ScrollView;
}  // namespace ui

class MainMenuController;
class PrinterCell;
class RoundRectButton;

class HXMainMenuController : public CustomViewController {
 public:
  // The source buttons in layout order.
  enum Source { Photos, Contacts, Web, Emails, Shared, Clipboard, Gmail, kSourceCount };
  static constexpr double kContentHeight = 498;

  // Where the buttons go for a view of `size`: the source buttons, the
  // tablet's printers button or the phone's printer row, and the scroll
  // content size (none: it stays as made).
  struct Layout {
    std::array<ui::Rect, kSourceCount> sources;
    ui::Rect printers;
    std::optional<ui::Size> contentSize;
  };
  static Layout layoutFor(bool tablet, bool portrait, ui::Size size);

  HXMainMenuController();
  ~HXMainMenuController() override;

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<RoundRectButton>& button(Source source) const { return buttons_[source]; }
  // Tablet only.
  const std::shared_ptr<RoundRectButton>& btnPrintersIpad() const { return btnPrintersIpad_; }
  // Phone only.
  const std::shared_ptr<ui::Button>& btnPrinter() const { return btnPrinter_; }
  const std::shared_ptr<PrinterCell>& cellPrinter() const { return cellPrinter_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

  void btnPhotos_Touched();
  void btnContacts_Touched();
  void btnWeb_Touched();
  void btnEmails_Touched();
  void btnShared_Tocuhed();
  void btnClipboard_Touched();
  void btnGmail_Touched();
  void btnPrinters_TouchDown();
  void btnPrinters_TouchUp();
  void btnPrinters_Touched();
  void btnPrintersIpad_Touched();
  void openRecentPrinters();

  // Any thread: the views change on the main thread.
  void selectedPrinter_Changed();
  void wifiScanner_UpdatedPrinters();

 private:
  void showCurrentPrinter();
  // The list menu that does the opening, linked to this menu's containers.
  MainMenuController& sources();

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::array<std::shared_ptr<RoundRectButton>, kSourceCount> buttons_;
  std::shared_ptr<RoundRectButton> btnPrintersIpad_;
  std::shared_ptr<ui::Button> btnPrinter_;
  std::shared_ptr<PrinterCell> cellPrinter_;
  std::shared_ptr<MainMenuController> sources_;
  NotificationCenter::Observer selectionObserver_;
  NotificationCenter::Observer printersObserver_;
};

}  // namespace quorlane
