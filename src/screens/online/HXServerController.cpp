#include "screens/online/HXServerController.h"

#include <algorithm>
#include <cctype>

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextRange.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/CustomShapedTextField.h"
#include "screens/views/Palette.h"

namespace quorlane {

namespace {

// The access code's alerts are fixed texts, their button included. Shown
// once the field that ends editing has let go of the keyboard: an alert
// shown while it still holds it would end its editing a second time.
void fixedAlert(const std::string& title, const std::string& message) {
  dispatch::main([title, message] {
    std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "Ok")->show();
  });
}
constexpr double kFadeDuration = 0.2;
constexpr double kBoxSize = 100;

constexpr const char* kExplanation =
    "The printing domain of an organization is a web address, such as print.example.com, where the company's "
    "printers are available. You may find it in your printing instructions or get it from your system "
    "administrator. Without one, you can always reset to the public printing domain.";

// Removes every "http://" from the looked-up domain.
std::string withoutScheme(std::string host) {
  static const std::string kScheme = "http://";
  for (size_t at; (at = host.find(kScheme)) != std::string::npos;) host.erase(at, kScheme.size());
  return host;
}
}  // namespace

std::weak_ptr<HXServerController> HXServerController::weakSelf() {
  return std::static_pointer_cast<HXServerController>(shared());
}

void HXServerController::pushFrom(const CustomViewController& from) {
  if (auto navigation = from.customNavigationController()) {
    navigation->pushViewController(std::make_shared<HXServerController>(), true);
  }
}

void HXServerController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("printers.remote.server.title"));
  view()->setBackgroundColor(Palette::background());
  OnlineForm::endEditingOnTap(view());
  double m = OnlineForm::margin();
  double width = view()->width() - 2 * m;
  auto self = weakSelf().lock();

  serverTextField_ = OnlineForm::makeField({m, 20, width, OnlineForm::kFieldHeight}, localized("placeholder.default"),
                                           ui::KeyboardType::URL, self);
  serverTextField_->setText(OnlineForm::printingDomain());
  view()->addSubview(serverTextField_);

  orLabel_ = ui::make<ui::Label>(ui::Rect{m, serverTextField_->frame().maxY(), width, OnlineForm::kFieldHeight});
  orLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  orLabel_->setTextAlignment(ui::TextAlignment::Center);
  orLabel_->setTextColor(ui::Color::darkGrayColor());
  orLabel_->setBackgroundColor(ui::Color::clearColor());
  orLabel_->setText(localized("orLabel.text"));
  view()->addSubview(orLabel_);

  accesCodeField_ = OnlineForm::makeField({m, orLabel_->frame().maxY(), width, OnlineForm::kFieldHeight},
                                          localized("accessCode.text"), ui::KeyboardType::URL, self);
  view()->addSubview(accesCodeField_);

  buildLoadingView();

  // Added after the overlay, so both stay usable above it.
  std::weak_ptr<HXServerController> weak = weakSelf();
  btnAction_ = OnlineForm::addActionButton(*view(), accesCodeField_->frame().maxY() + 20, localized("button.ok"), [weak] {
    if (auto screen = weak.lock()) screen->btnAction_Touched();
  });
  btnReset_ = OnlineForm::addActionButton(*view(), btnAction_->frame().maxY() + 10, localized("button.reset"), [weak] {
    if (auto screen = weak.lock()) screen->btnReset_Touched();
  });
}

void HXServerController::buildLoadingView() {
  loadingView_ = ui::make<ui::View>(view()->bounds());
  loadingView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  loadingView_->setBackgroundColor(ui::Color::clearColor());
  loadingView_->setAlpha(0);
  view()->addSubview(loadingView_);

  auto box = ui::make<ui::View>(
      ui::Rect{(view()->width() - kBoxSize) / 2, view()->height() / 2 - 94, kBoxSize, kBoxSize});
  box->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin);
  box->setBackgroundColor(ui::Color::white(0, 0.6));
  box->layer().setCornerRadius(5);
  loadingView_->addSubview(box);

  auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
  spinner->setFrame({kBoxSize / 2 - 25, 10, 50, 50});
  spinner->startAnimating();
  box->addSubview(spinner);

  auto label = ui::make<ui::Label>(ui::Rect{0, 50, kBoxSize, 38});
  label->setTextColor(ui::Color::whiteColor());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setBackgroundColor(ui::Color::clearColor());
  label->setText(localized("loading.file.text"));
  box->addSubview(label);
}

void HXServerController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  serverTextField_->becomeFirstResponder();
}

void HXServerController::showLoadingView() {
  auto overlay = loadingView_;
  ui::View::animateWithDuration(kFadeDuration, [overlay] { overlay->setAlpha(1); });
}

void HXServerController::hideLoadingView() {
  auto overlay = loadingView_;
  ui::View::animateWithDuration(kFadeDuration, [overlay] { overlay->setAlpha(0); });
}

void HXServerController::hideKeyboard() { view()->endEditing(true); }

void HXServerController::close() { closeSelf(); }

void HXServerController::textFieldDidBeginEditing(ui::TextField& field) {
  if (&field == serverTextField_.get()) {
    accesCodeField_->setText("");
    // Typing a host again leaves a finished or refused code entry behind.
    if (!lookupRunning_) accessFiledInProgress_ = false;
  } else if (&field == accesCodeField_.get()) {
    btnAction_->setTitle("Check", ui::controlstate::Normal);
    serverTextField_->setText("");
    accessFiledInProgress_ = true;
  }
}

void HXServerController::textFieldDidEndEditing(ui::TextField& field) {
  if (&field != accesCodeField_.get()) return;
  btnAction_->setTitle(localized("button.ok"), ui::controlstate::Normal);
  std::string code = accesCodeField_->text();
  if (ui::utf16Length(code) < size_t(kAccessCodeLength)) {
    fixedAlert("Invalid access code", "Access code must be 4 character");
    return;
  }
  auto provider = globals().inetProvider;
  if (!provider || lookupRunning_) return;
  lookupRunning_ = true;
  showLoadingView();
  // A lookup answered after the user went back changes nothing: the domain
  // is stored only from the screen that asked.
  provider->getServerConfigByAccessCode(
      code, whileShown([this](const ValueDict& information) { accessCodeInformation(information); }),
      whileShown([this] { accessCodeLookupFailed(); }));
}

bool HXServerController::textField_shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                 const std::string& replacement) {
  if (&field != accesCodeField_.get()) return true;
  std::string upper = replacement;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  std::string text = ui::replacingRange(field.text(), range, upper);
  if (ui::utf16Length(text) > size_t(kAccessCodeLength)) return false;
  if (upper == replacement) return true;
  field.setText(text);
  return false;
}

bool HXServerController::textFieldShouldReturn(ui::TextField&) {
  action();
  return true;
}

void HXServerController::action() {
  if (accessFiledInProgress_) {
    // Ending the code entry starts the lookup or says why it cannot.
    hideKeyboard();
    return;
  }
  confirmation_ = std::make_shared<ui::AlertView>("Changing printing domain", kExplanation, weakSelf(),
                                                  localized("button.save"),
                                                  std::vector<std::string>{localized("button.cancel")});
  confirmation_->show();
}

void HXServerController::alertView_clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  if (&alert != confirmation_.get()) return;
  confirmation_.reset();
  if (buttonIndex == 0) {
    std::string host = serverTextField_->text();
    // A broken host would send every later request astray: keep the old one.
    if (!OnlineForm::isPrintingDomain(host)) {
      Utils::alertError(localized("printers.remote.server.invalid"));
      return;
    }
    OnlineForm::setPrintingDomain(host);
  }
  close();
}

void HXServerController::btnReset_Touched() {
  OnlineForm::setPrintingDomain(OnlineForm::publicDomain());
  close();
}

void HXServerController::accessCodeInformation(const ValueDict& information) {
  lookupRunning_ = false;
  hideLoadingView();
  accessFiledInProgress_ = false;
  auto text = [&](const char* key) -> std::string {
    auto it = information.find(key);
    const std::string* value = it == information.end() ? nullptr : it->second.string();
    return value ? *value : std::string();
  };
  if (text("result") == "true") {
    std::string host = withoutScheme(text("value"));
    OnlineForm::setPrintingDomain(host);
    serverTextField_->setPlaceholder(host);
    close();
    return;
  }
  fixedAlert("Access code error", "Access code is not valid");
  accesCodeField_->setText("");
}

void HXServerController::accessCodeLookupFailed() {
  lookupRunning_ = false;
  hideLoadingView();
  accessFiledInProgress_ = false;
}

}  // namespace quorlane
