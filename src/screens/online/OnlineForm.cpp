#include "screens/online/OnlineForm.h"

#include <algorithm>
#include <cctype>

#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/Application.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/views/CustomShapedTextField.h"

namespace quorlane {

namespace {
constexpr const char* kPrintingDomainKey = "qfbServer";
}  // namespace

double OnlineForm::margin() { return DeviceTraits::isTablet() ? 200 : 10; }

std::shared_ptr<CustomShapedTextField> OnlineForm::makeField(const ui::Rect& frame, const std::string& placeholder,
                                                             ui::KeyboardType keyboard,
                                                             const std::shared_ptr<ui::TextFieldDelegate>& delegate) {
  auto field = ui::make<CustomShapedTextField>(frame);
  field->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  field->setPlaceholder(placeholder);
  field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  field->setAutocapitalization(false);
  field->setAutocorrection(false);
  field->setKeyboardType(keyboard);
  field->setDelegate(delegate);
  return field;
}

std::shared_ptr<RoundRectButton> OnlineForm::addActionButton(ui::View& view, double y, const std::string& title,
                                                             std::function<void()> action, ui::ControlEvents events) {
  auto button = ui::make<RoundRectButton>(ui::Rect{view.width() - kButtonWidth - margin(), y, kButtonWidth, kFieldHeight});
  button->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleBottomMargin);
  button->setTitle(title, ui::controlstate::Normal);
  button->addTarget([action = std::move(action)](ui::Control&) { action(); }, events);
  view.addSubview(button);
  return button;
}

void OnlineForm::endEditingOnTap(const std::shared_ptr<ui::View>& view) {
  std::weak_ptr<ui::View> weak = view;
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto target = weak.lock()) target->endEditing(true);
  });
  tap->setCancelsTouchesInView(false);
  view->addGestureRecognizer(tap);
}

void OnlineForm::setNetworkActivity(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }

std::string OnlineForm::publicDomain() {
  return env::text(OnlineServiceEndpoints::kPrintingDomainVariable)
      .value_or(Settings::kDefaultQfbServer);
}

std::string OnlineForm::printingDomain() {
  std::string fallback = publicDomain();
  auto& settings = globals().settings;
  if (!settings) return fallback;
  Value stored = settings->objectForKey(kPrintingDomainKey, Value(fallback));
  const std::string* text = stored.string();
  return text ? *text : fallback;
}

void OnlineForm::setPrintingDomain(const std::string& host) {
  if (auto& settings = globals().settings) settings->setQfbServer(host);
}

std::string OnlineForm::printingDomainTitle(bool businessAware) {
  if (businessAware) {
    auto& settings = globals().settings;
    bool business = printingDomain() == kBusinessDomainHost;
    if (!business && settings) business = settings->hxServer() == std::string(kBusinessDomainHost);
    if (business) return std::string("Printing domain: ") + kBusinessDomainName;
  }
  return "Printing domain: Public";
}

bool OnlineForm::isPrintingDomain(const std::string& text) {
  std::string host = text;
  size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) {
          return std::isdigit(c);
        }) || std::stoi(port) == 0 || std::stoi(port) > 65535) {
      return false;
    }
    host = text.substr(0, colon);
  }
  if (host.empty()) return false;
  return std::none_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isspace(c) || std::iscntrl(c) || c == '/' || c == '@' || c == ':' || c == '\\' || c == '?' || c == '#';
  });
}

}  // namespace quorlane
