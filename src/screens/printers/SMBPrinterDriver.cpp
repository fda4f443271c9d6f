#include "screens/printers/SMBPrinterDriver.h"

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/containers/CustomNavigationChild.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/printers/SMBAlertView.h"

namespace quorlane {

namespace {

constexpr const char* kNoDriverTitle = "Could not find driver.";
constexpr const char* kNoDriverMessage =
    "Please remove all extra characters and leave just the printer model (e.g. HP Deskjet 3520 series).";

// The screen the prompt goes over: the top of the page's navigation
// container, else the page itself.
std::shared_ptr<ui::ViewController> presenterFor(const std::shared_ptr<ui::ViewController>& page) {
  auto* child = dynamic_cast<CustomNavigationChild*>(page.get());
  auto navigation = child ? child->customNavigationController() : nullptr;
  auto top = navigation ? navigation->topViewController() : nullptr;
  return top ? top : page;
}

}  // namespace

void SMBPrinterDriver::findDriverForPrinter(const std::shared_ptr<HXPrinter>& printer,
                                            const std::weak_ptr<ui::ViewController>& page) {
  auto library = HXDriverLibrary::getLibrary(HXPrinter::driverLibrary(printer->driver()));
  if (library && library->setDriverDetails(*printer)) {
    if (auto& list = globals().printerList) {
      list->setSelectedPrinter(list->addPrinter(printer));
      list->reportSelectedPrinter();
    }
    return;
  }
  auto shown = page.lock();
  if (!shown) return;
  // No driver knows the share's name: ask for the model until one does.
  auto alert = SMBAlertView::initFieldAlertWithTitle(
      kNoDriverTitle, kNoDriverMessage, printer->title().value_or(""), localized("printer-details.name"),
      [page, printer](const std::string& model) {
        if (page.expired()) return;
        printer->setTitle(model);
        printer->setDriver(HXDriverLibrary::driverForModel(model));
        findDriverForPrinter(printer, page);
      });
  alert->showAlertInViewController(presenterFor(shown));
}

}  // namespace quorlane
