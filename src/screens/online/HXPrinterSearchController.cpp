#include "screens/online/HXPrinterSearchController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/HXFoundPrintersController.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/CustomShapedTextField.h"

namespace quorlane {

void HXPrinterSearchController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("printers.remote.find.title"));
  double m = OnlineForm::margin();
  double width = view()->width();
  auto self = std::static_pointer_cast<HXPrinterSearchController>(shared());

  txtKeyword_ = OnlineForm::makeField({m, 15, width - 2 * m, OnlineForm::kFieldHeight},
                                      localized("printers.remote.find.placeholder"), ui::KeyboardType::Default, self);
  txtKeyword_->setReturnKeyType(ui::ReturnKeyType::Search);
  view()->addSubview(txtKeyword_);

  swOnline_ = ui::make<ui::Switch>();
  ui::Size size = swOnline_->sizeThatFits({});
  swOnline_->setFrame({m + 10, 63 + (OnlineForm::kFieldHeight - size.height) / 2, size.width, size.height});
  view()->addSubview(swOnline_);

  double labelX = swOnline_->frame().maxX() + 10;
  auto label = ui::make<ui::Label>(ui::Rect{labelX, 63, width - m - labelX, OnlineForm::kFieldHeight});
  label->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  label->setFont(ui::Font::systemFontOfSize(17));
  label->setBackgroundColor(ui::Color::clearColor());
  label->setText(localized("printers.remote.find.online"));
  view()->addSubview(label);

  std::weak_ptr<HXPrinterSearchController> weak = self;
  btnAction_ = OnlineForm::addActionButton(*view(), swOnline_->frame().maxY() + 10,
                                           localized("printers.remote.find.action"), [weak] {
                                             if (auto screen = weak.lock()) screen->btnAction_Touched();
                                           });
}

void HXPrinterSearchController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  txtKeyword_->becomeFirstResponder();
  presenting_ = true;
}

void HXPrinterSearchController::viewDidDisappear(bool animated) {
  CustomViewController::viewDidDisappear(animated);
  presenting_ = false;
}

void HXPrinterSearchController::btnAction_Touched() { find(txtKeyword_->text()); }

void HXPrinterSearchController::find(const std::string& keyword) {
  if (keyword.empty()) return;
  auto provider = globals().inetProvider;
  if (!provider || !request_.begin(*this)) return;
  txtKeyword_->resignFirstResponder();
  OnlineForm::setNetworkActivity(true);
  provider->startSearchPrinters(std::static_pointer_cast<HXPrinterSearchController>(shared()), keyword,
                                swOnline_->isOn());
}

bool HXPrinterSearchController::textFieldShouldReturn(ui::TextField& field) {
  find(field.text());
  return true;
}

void HXPrinterSearchController::inetProvider_SearchPrintersFinished(
    const std::vector<std::shared_ptr<HXPrinter>>& printers) {
  OnlineForm::setNetworkActivity(false);
  // An answer that comes after the user left is dropped.
  if (!request_.end(*this) || !presenting_) return;
  auto found = std::make_shared<HXFoundPrintersController>();
  found->setDelegate(delegate_);
  found->setPrinters(printers);
  if (auto navigation = customNavigationController()) navigation->pushViewController(found, true);
}

void HXPrinterSearchController::inetProvider_Error(const std::string& message) {
  OnlineForm::setNetworkActivity(false);
  if (request_.end(*this)) Utils::alertError(message);
}

}  // namespace quorlane
