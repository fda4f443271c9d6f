#include "screens/wizard/WizardWinPageController.h"

#include <algorithm>

#include "connectivity/discovery/SMBDiscover.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/PeerText.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/printers/SMBAlertView.h"
#include "screens/views/RadioGroup.h"

namespace quorlane {

void WizardWinPageController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  discover_ = std::make_shared<SMBDiscover>();
  auto self = std::static_pointer_cast<WizardWinPageController>(shared());
  discover_->setDelegate(std::weak_ptr<SMBDiscoverDelegate>(self));
  titleLabel()->setText(localized(titleKey()));
  textLabel_ = addTextLabel(localized(textKey()));

  double width = view()->width();
  errorLabel_ = ui::make<ui::Label>(ui::Rect{10, addBelowText(textLabel_->bottom()), width - 20, 0});
  errorLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  errorLabel_->setFont(ui::Font::systemFontOfSize(15));
  errorLabel_->setTextColor(ui::Color::grayColor());
  errorLabel_->setNumberOfLines(0);
  scrollView()->addSubview(errorLabel_);
  setContentHeight(textLabel_->bottom() + 10);

  items_.clear();
  browseVisit_ = visit();
  discover_->fetchItemsAtPath(path_, workgroup_);
  addButtons();
}

void WizardWinPageController::willMoveToParentViewController(ui::ViewController* parent) {
  if (!parent && discover_) discover_->cancelListings();
  WizardPageController::willMoveToParentViewController(parent);
}

void WizardWinPageController::whileBrowseShown(std::function<void(WizardWinPageController&)> then) {
  std::weak_ptr<WizardWinPageController> weak = std::static_pointer_cast<WizardWinPageController>(shared());
  dispatch::main([weak, then = std::move(then)] {
    auto self = weak.lock();
    if (self && !self->hasLeftSince(self->browseVisit_)) then(*self);
  });
}

void WizardWinPageController::addButtons() {
  addNextButton(localized("wizard.buttons.next"));
  addBackButton(localized("wizard.buttons.back"));
  btnNext()->setEnabled(false);
}

void WizardWinPageController::btnNext_Touched() {
  if (!radioGroup_) return;
  int index = radioGroup_->selectedIndex();
  if (index < 0 || size_t(index) >= items_.size()) return;
  if (auto page = nextPageFor(items_[size_t(index)])) push(page);
}

void WizardWinPageController::updateErrorText(const std::string& text) {
  std::weak_ptr<WizardWinPageController> weak = std::static_pointer_cast<WizardWinPageController>(shared());
  dispatch::main([weak, text] {
    auto self = weak.lock();
    if (!self || !self->errorLabel_) return;
    auto& label = *self->errorLabel_;
    double oldBottom = label.bottom();
    label.setText(text);
    // Tall enough for every line of the message; what is listed under it
    // moves down with it.
    ui::Rect frame = label.frame();
    label.setFrame({frame.x(), frame.y(), frame.width(), label.sizeThatFits({frame.width(), 0}).height});
    double height = label.bottom() + 10;
    if (self->itemsView_) {
      ui::Rect items = self->itemsView_->frame();
      self->itemsView_->setFrame({items.x(), items.y() + label.bottom() - oldBottom, items.width(), items.height()});
      height = std::max(height, self->itemsView_->bottom());
    }
    self->setContentHeight(height);
  });
}

void WizardWinPageController::setItemsView(const std::shared_ptr<ui::View>& itemsView) {
  if (itemsView_) itemsView_->removeFromSuperview();
  itemsView_ = itemsView;
  scrollView()->addSubview(itemsView_);
  setContentHeight(itemsView_->bottom());
}

void WizardWinPageController::showItems() {
  std::vector<std::string> names;
  // Names come from the server: shown cleaned, used as they are.
  for (const auto& item : items_) names.push_back(net::PeerText::clean(item.name()));
  double width = view()->width() - 10;
  radioGroup_ = ui::make<RadioGroup>(
      ui::Rect{5, errorLabel_->bottom() + 10, width, RadioGroup::heightForValues(names, width)}, names);
  radioGroup_->setDelegate(std::static_pointer_cast<WizardPageController>(shared()));
  // A listing again (after a login) offers a fresh choice.
  if (btnNext()) btnNext()->setEnabled(false);
  setItemsView(radioGroup_);
}

void WizardWinPageController::smbDiscover_getItems(SMBDiscover&, const std::vector<SMBItem>& items) {
  whileBrowseShown([items](WizardWinPageController& self) {
    if (items.empty()) {
      self.updateErrorText(localized("error.nothing-found"));
      return;
    }
    self.items_ = items;
    self.showItems();
  });
}

void WizardWinPageController::smbDiscover_didFailWithError(SMBDiscover&, const SMBDiscoverError& error) {
  whileBrowseShown([text = error.localizedDescription](WizardWinPageController& self) { self.updateErrorText(text); });
}

void WizardWinPageController::smbDiscover_selectPrinterDidFail(SMBDiscover&, const SMBDiscoverError& error) {
  updateErrorText(error.localizedDescription);
}

void WizardWinPageController::smbDiscover_askForLogin(SMBDiscover&, const std::string& title,
                                                      const std::string& message, SMBLoginAnswer answer,
                                                      SMBLoginCancel cancel) {
  auto navigation = customNavigationController();
  auto top = navigation ? navigation->topViewController() : nullptr;
  SMBAlertView::initLoginAlertWithTitle(title, message, std::move(answer), std::move(cancel))
      ->showAlertInViewController(top ? top : shared());
}

}  // namespace quorlane
