#pragma once
// The navigation container of the window's root content and of the print
// preview: the bar carries a printer button that shows the selected printer
// and opens the printer set-up hub.

#include <functional>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "screens/containers/CustomNavigationController.h"

namespace quorlane {

class NavbarPrintersGraphicButton;

class MainNavigationController : public CustomNavigationController {
 public:
  static constexpr double kHubPortraitMenuWidth = 120;
  static constexpr double kHubLandscapeMenuWidth = 220;

  using CustomNavigationController::CustomNavigationController;
  ~MainNavigationController() override;

  const std::shared_ptr<NavbarPrintersGraphicButton>& printerButton() const { return printerButton_; }
  const std::shared_ptr<ui::ImageView>& ivArrow() const { return ivArrow_; }
  const std::shared_ptr<ui::Label>& manageLabel() const { return manageLabel_; }
  const std::shared_ptr<ui::Label>& printerLabel() const { return printerLabel_; }
  const std::shared_ptr<ui::ImageView>& ivPrinter() const { return ivPrinter_; }

  void viewDidLoad() override;

  void printerButton_Touched();
  // Presents the printer set-up hub (in a split container on the tablet).
  void openManagePrinters();
  // Shows the selected printer; queued on the main thread, so any thread may call it.
  void refreshPrinterButton();
  void setLogo();
  void selectedPrinter_Changed(const Notification& notification);

  // Makes the printer set-up hub; set by whoever builds the hub.
  static void setSetupPrinterControllerMaker(std::function<std::shared_ptr<ui::ViewController>()> maker);

 private:
  void showSelectedPrinter();

  std::shared_ptr<NavbarPrintersGraphicButton> printerButton_;
  std::shared_ptr<ui::ImageView> ivArrow_;
  std::shared_ptr<ui::Label> manageLabel_;
  std::shared_ptr<ui::Label> printerLabel_;
  std::shared_ptr<ui::ImageView> ivPrinter_;
  NotificationCenter::Observer selectionObserver_;
};

}  // namespace quorlane
