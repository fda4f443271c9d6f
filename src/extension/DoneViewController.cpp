/*
 * Builds the final screen in code on a layout 320 points wide. viewDidLoad then fills in the
 * document name and the edition's icon and switch text. loadView must run first, because
 * viewDidLoad dereferences the views it creates. The done button completes the share request
 * through the context.
 */
#include "extension/DoneViewController.h"

#include "extension/ExtensionContext.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Image.h"

namespace quorlane {

namespace {

// An edition's bundle identifier is this prefix followed by the edition suffix.
constexpr const char* kMakerPrefix = "com.kestrune.";
// Kept when the bundle identifier matches no edition.
constexpr const char* kDefaultIcon = "icon_printer2";

struct Edition {
  const char* suffix;
  const char* icon;
  const char* switchTextKey;
};

// applyEdition checks these in order and uses the first match.
constexpr Edition kEditions[] = {
    {"qfExt", "icon_qf", "extension.switch-qf"},
    {"qfpExt", "icon_qfp", "extension.switch-qfp"},
    {"hxExt", "icon_hx", "extension.switch-hx"},
    {"hxpExt", "icon_hxp", "extension.switch-hxp"},
};

std::shared_ptr<ui::Label> makeLabel(ui::View& parent, const ui::Rect& frame, const std::string& text, double size) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFontOfSize(size));
  label->setTextAlignment(ui::TextAlignment::Center);
  // Zero lines lets the label wrap to as many lines as its text needs.
  label->setNumberOfLines(0);
  parent.addSubview(label);
  return label;
}

}  // namespace

DoneViewController::DoneViewController(std::shared_ptr<ExtensionContext> context, std::string bundleIdentifier)
    : context_(std::move(context)), bundleIdentifier_(std::move(bundleIdentifier)) {}

std::string DoneViewController::bundleIdentifierForEdition(const std::string& edition) {
  // "qfpExt" gives the prefix followed by "qfpExt".
  return kMakerPrefix + edition;
}

void DoneViewController::loadView() {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
  root->setBackgroundColor(ui::Color::whiteColor());
  setView(root);
  double width = 320;
  // Centred: 160 − 16 puts the 32-point icon at x = 144.
  sectionIconImageView_ = std::make_shared<ui::ImageView>(ui::Rect{width / 2 - 16, 30, 32, 32});
  sectionIconImageView_->setImage(ui::Image::imageNamed("icon_ok"));
  root->addSubview(sectionIconImageView_);
  sectionLabel_ = makeLabel(*root, {20, 66, width - 40, 24}, localized("extension.done-section"), 15);
  documentLabel_ = makeLabel(*root, {20, 100, width - 40, 24}, localized("extension.done-document"), 17);
  documentNameLabel_ = makeLabel(*root, {20, 126, width - 40, 24}, {}, 17);
  readyLabel_ = makeLabel(*root, {20, 152, width - 40, 24}, localized("extension.done-ready"), 17);
  // Set before applyEdition, so an unmatched identifier keeps the default icon and text.
  appIconName_ = kDefaultIcon;
  appIconImageView_ = std::make_shared<ui::ImageView>(ui::Rect{width / 2 - 30, 190, 60, 60});
  appIconImageView_->setImage(ui::Image::imageNamed(appIconName_));
  appIconImageView_->setAccessibilityLabel(appIconName_);
  root->addSubview(appIconImageView_);
  switchAppLabel_ = makeLabel(*root, {20, 260, width - 40, 48}, localized("extension.switch-default"), 15);
  doneButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
  doneButton_->setFrame({width / 2 - 60, 330, 120, 44});
  doneButton_->setTitle(localized("extension.done"), ui::controlstate::Normal);
  // The handler captures this, so the controller must outlive its button.
  doneButton_->addTarget([this](ui::Control&) { doneButtonTouched(); }, ui::controlevent::TouchUpInside);
  root->addSubview(doneButton_);
}

void DoneViewController::viewDidLoad() {
  doneButton_->layer().setCornerRadius(10);
  // The name must be set before the view loads; a later setDocumentName does not update the label.
  documentNameLabel_->setText(documentName_);
  appIconImageView_->layer().setCornerRadius(12.5);
  applyEdition();
}

void DoneViewController::applyEdition() {
  for (const auto& edition : kEditions) {
    if (bundleIdentifier_ != bundleIdentifierForEdition(edition.suffix)) continue;
    appIconName_ = edition.icon;
    appIconImageView_->setImage(ui::Image::imageNamed(appIconName_));
    appIconImageView_->setAccessibilityLabel(appIconName_);
    // The default switch text is replaced only when an edition matches.
    switchAppLabel_->setText(localized(edition.switchTextKey));
    return;
  }
}

void DoneViewController::doneButtonTouched() { context_->completeRequestReturningItems(); }

}  // namespace quorlane
