#include "screens/printers/AddIPController.h"

#include <regex>

#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TextRange.h"
#include "printing/model/HXPrinterList.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/views/CustomShapedTextField.h"

namespace quorlane {

namespace {
enum ProbeResult { kAdded = 0, kKnown = 1, kNothing = 2 };
}  // namespace

std::weak_ptr<AddIPController> AddIPController::weakSelf() {
  return std::static_pointer_cast<AddIPController>(shared());
}

void AddIPController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  double margin = DeviceTraits::isTablet() ? 200 : 10;
  double width = view()->width();
  view()->setBackgroundColor(ui::Color::rgb255(241, 243, 247));
  setTitle(localized("printers.add-ip.title"));

  textField_ = ui::make<CustomShapedTextField>(ui::Rect{margin, 20, width - 2 * margin, 38});
  textField_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  textField_->setPlaceholder(localized("printers.add-ip.address"));
  textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  textField_->setAutocapitalization(false);
  textField_->setAutocorrection(false);
  textField_->setKeyboardType(ui::KeyboardType::DecimalPad);
  textField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(weakSelf().lock()));
  view()->addSubview(textField_);

  btnAction_ = ui::make<RoundRectButton>(ui::Rect{width - 100 - margin, textField_->frame().maxY() + 20, 100, 38});
  btnAction_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleBottomMargin);
  btnAction_->setTitle(localized("printers.add-ip.check"), ui::controlstate::Normal);
  std::weak_ptr<AddIPController> weak = weakSelf();
  btnAction_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnAction_Touched();
      },
      ui::controlevent::TouchUpInside);
  view()->addSubview(btnAction_);

  activityIndicator_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  activityIndicator_->setHidesWhenStopped(true);
  ui::Rect button = btnAction_->frame();
  ui::Size spinner = activityIndicator_->sizeThatFits({});
  activityIndicator_->setFrame({button.x() + (button.width() - spinner.width) / 2,
                                button.y() + (button.height() - spinner.height) / 2, spinner.width, spinner.height});
  activityIndicator_->stopAnimating();
  view()->addSubview(activityIndicator_);
}

void AddIPController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  // The keyboard comes up with the screen; a field takes focus only once it is in the window.
  textField_->becomeFirstResponder();
}

void AddIPController::btnAction_Touched() {
  if (checking_) return;
  checking_ = true;
  showActivityIndicator();
  std::weak_ptr<AddIPController> weak = weakSelf();
  // The check's end acts only while the user is still on this screen: a
  // printer found closes it, a failure is told on it.
  auto answer = whileShown([weak](const std::optional<std::string>& problem) {
    auto self = weak.lock();
    if (!self) return;
    if (problem) {
      Utils::alertError(*problem);
    } else {
      self->closeSelf();
    }
  });
  // The field and the printer list are the main thread's: the worker gets
  // the text and the printer selected as the user tapped.
  auto& list = globals().printerList;
  std::shared_ptr<HXPrinter> chosen = list ? list->selectedPrinter() : nullptr;
  // The check runs whatever the user does meanwhile, and a printer it finds
  // is listed: the worker holds the screen from the tap on, since on a busy
  // machine it may start only once the user has gone elsewhere.
  dispatch::global([self = weak.lock(), text = textField_->text(), chosen, answer = std::move(answer)]() mutable {
    auto problem = self->check(text, chosen);
    self->hideActivityIndicator();
    // The screen may have closed during the probe: its last reference goes
    // on the main thread, with the flag that lets the next check start.
    dispatch::main([self = std::move(self), problem = std::move(problem), answer = std::move(answer)]() mutable {
      self->checking_ = false;
      answer(problem);
    });
  });
}

void AddIPController::showActivityIndicator() {
  std::weak_ptr<AddIPController> weak = weakSelf();
  dispatch::main([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->btnAction_->setHidden(true);
    self->activityIndicator_->startAnimating();
  });
}

void AddIPController::hideActivityIndicator() {
  std::weak_ptr<AddIPController> weak = weakSelf();
  dispatch::main([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->btnAction_->setHidden(false);
    self->activityIndicator_->stopAnimating();
  });
}

bool AddIPController::isAddressText(const std::string& text) {
  static const std::regex kAddress("^[0-9]{1,3}?\\.[0-9]{1,3}?\\.[0-9]{1,3}?\\.[0-9]{1,3}?$", std::regex::icase);
  return std::regex_match(text, kAddress);
}

std::optional<std::string> AddIPController::check(const std::string& text, const std::shared_ptr<HXPrinter>& chosen) {
  if (text.empty()) return localized("printers.add-ip.message.no-address");
  if (!isAddressText(text)) {
    std::string message = localized("printers.add-ip.message.invalid-address");
    if (size_t at = message.find("%@"); at != std::string::npos) message.replace(at, 2, text);
    return message;
  }
  auto scanner = globals().wifiScanner;
  int result = scanner ? scanner->detectPrinterAtHost(text, chosen) : kNothing;
  switch (result) {
    case kAdded: return std::nullopt;
    case kKnown: return localized("printers.add-ip.message.existing-address");
    default: return localized("printers.add-ip.message.unsupported");
  }
}

bool AddIPController::textFieldShouldReturn(ui::TextField&) {
  btnAction_Touched();
  return true;
}

bool AddIPController::textField_shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                              const std::string& replacement) {
  for (char c : replacement)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  std::string text = field.text();
  size_t start = ui::utf8Offset(text, range.location);
  size_t end = ui::utf8Offset(text, range.location + range.length);
  text.replace(start, end - start, replacement);
  field.setText(text);
  return false;
}

}  // namespace quorlane
