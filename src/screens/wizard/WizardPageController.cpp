#include "screens/wizard/WizardPageController.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/views/RadioGroup.h"

namespace quorlane {

namespace {
constexpr double kButtonTop = 9;
constexpr double kButtonHeight = 32;
constexpr double kMinTitleWidth = 80;
constexpr double kButtonPadding = 40;
}  // namespace

ui::Color WizardPageController::wizardGrey() { return ui::Color::rgb255(220, 220, 220); }

double WizardPageController::buttonBarHeight() {
  double height = ui::Device::current().screenBounds().height();
  return height == 812 || height == 896 ? 90 : 50;
}

double WizardPageController::buttonMargin() { return DeviceTraits::isTablet() ? 40 : 10; }

std::shared_ptr<InfoGraphicButton> WizardPageController::makeBarButton(const ui::Rect& frame, const std::string& title,
                                                                       bool next) {
  auto button = ui::make<InfoGraphicButton>(frame);
  double w = frame.width();
  double h = frame.height();
  auto arrow = ui::make<ui::ImageView>(ui::Rect{next ? w - 27 : 7, (h - 20) / 2, 20, 20});
  arrow->setImage(ui::Image::imageNamed(next ? "icon_next" : "icon_prev"));
  button->addSubview(arrow);
  auto label = ui::make<ui::Label>(ui::Rect{next ? 15.0 : 30.0, 0, w - 45, h});
  label->setBackgroundColor(ui::Color::clearColor());
  label->setFont(ui::Font::systemFontOfSize(14));
  label->setTextAlignment(ui::TextAlignment::Center);
  if (next) label->setHighlightedTextColor(ui::Color::whiteColor());
  label->setText(title);
  button->addSubview(label);
  return button;
}

void WizardPageController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  double width = view()->width();
  double height = view()->height();

  auto titleBar = ui::make<ui::View>(ui::Rect{0, 0, width, kTitleBarHeight});
  titleBar->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  titleBar->setBackgroundColor(wizardGrey());
  view()->addSubview(titleBar);
  auto icon = ui::make<ui::ImageView>(ui::Rect{5, 9, 32, 32});
  icon->setImage(ui::Image::imageNamed("icon_wizard"));
  titleBar->addSubview(icon);
  titleLabel_ = ui::make<ui::Label>(ui::Rect{45, 0, width - 50, kTitleBarHeight});
  titleLabel_->setBackgroundColor(ui::Color::clearColor());
  titleLabel_->setFont(ui::Font::boldSystemFontOfSize(15));
  titleBar->addSubview(titleLabel_);

  double bar = buttonBarHeight();
  buttonView_ = ui::make<ui::View>(ui::Rect{0, height - bar, width, bar});
  buttonView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleTopMargin);
  buttonView_->setBackgroundColor(wizardGrey());
  view()->addSubview(buttonView_);

  scrollView_ = ui::make<ui::ScrollView>(ui::Rect{0, kTitleBarHeight, width, buttonView_->top() - kTitleBarHeight});
  scrollView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  view()->addSubview(scrollView_);
}

std::shared_ptr<InfoGraphicButton> WizardPageController::addBarButton(const std::string& title, bool next) {
  double m = buttonMargin();
  double t = ui::Font::systemFontOfSize(14).widthOfText(title);
  const auto& other = next ? btnBack_ : btnNext_;
  double available = buttonView_->width() - 50 - 2 * m - (other ? other->width() : 0);
  // Next gets a little room for its arrow on the right.
  double w = std::min(available, std::max(next ? t + 20 : t, kMinTitleWidth));
  double x = next ? buttonView_->width() - w - kButtonPadding - m : m;
  auto button = makeBarButton({x, kButtonTop, w + kButtonPadding, kButtonHeight}, title, next);
  button->setAutoresizingMask(next ? ui::autoresizing::FlexibleLeftMargin : ui::autoresizing::FlexibleRightMargin);
  std::weak_ptr<WizardPageController> weak = std::static_pointer_cast<WizardPageController>(shared());
  button->addTarget(
      [weak, next](ui::Control&) {
        auto self = weak.lock();
        if (!self) return;
        if (next) {
          self->btnNext_Touched();
        } else {
          self->btnBack_Touched();
        }
      },
      ui::controlevent::TouchUpInside);
  buttonView_->addSubview(button);
  return button;
}

void WizardPageController::addNextButton(const std::string& title) { btnNext_ = addBarButton(title, true); }

void WizardPageController::addBackButton(const std::string& title) { btnBack_ = addBarButton(title, false); }

void WizardPageController::btnBack_Touched() {
  if (auto navigation = customNavigationController()) navigation->popViewControllerAnimated(true);
}

void WizardPageController::radioGroup_valueSelected(RadioGroup&, const std::string&) {
  if (btnNext_) btnNext_->setEnabled(true);
}

std::shared_ptr<ui::Label> WizardPageController::addTextLabel(const std::string& text, double top) {
  auto label = ui::make<ui::Label>(ui::Rect{10, top + 10, view()->width() - 20, 0});
  label->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  label->setFont(ui::Font::systemFontOfSize(15));
  label->setNumberOfLines(0);
  label->setText(text);
  label->sizeToFit();
  scrollView_->addSubview(label);
  return label;
}

std::shared_ptr<RadioGroup> WizardPageController::addOptionGroup(const std::vector<std::string>& keys,
                                                                 const ui::View& above) {
  std::vector<std::string> values;
  for (const auto& key : keys) values.push_back(localized(key));
  double width = view()->width() - 10;
  auto group = ui::make<RadioGroup>(ui::Rect{5, above.bottom() + 10, width, RadioGroup::heightForValues(values, width)},
                                    values);
  group->setDelegate(std::static_pointer_cast<WizardPageController>(shared()));
  scrollView_->addSubview(group);
  return group;
}

void WizardPageController::setContentHeight(double height) { scrollView_->setContentHeight(height); }

void WizardPageController::push(const std::shared_ptr<ui::ViewController>& page) {
  if (auto navigation = customNavigationController()) navigation->pushViewController(page, true);
}

void WizardPageController::popToFirstPage() {
  if (auto navigation = customNavigationController()) navigation->popToRootViewControllerAnimated(true);
}

bool WizardPageController::chose(const RadioGroup& group, const std::string& key) {
  return group.selectedValue() == localized(key);
}

}  // namespace quorlane
