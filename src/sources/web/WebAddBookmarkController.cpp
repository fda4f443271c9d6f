#include "sources/web/WebAddBookmarkController.h"

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/views/CustomShapedTextField.h"
#include "sources/web/WebEntries.h"

namespace quorlane {

void WebAddBookmarkController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("internet.add-bookmark.title"));
  auto& root = *view();
  textField_ = ui::make<CustomShapedTextField>(ui::Rect{10, 20, root.width() - 20, 38});
  textField_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  textField_->setAutocapitalization(false);
  textField_->setAutocorrection(false);
  textField_->setDelegate(std::static_pointer_cast<WebAddBookmarkController>(shared()));
  textField_->setText(name_);
  textField_->setAccessibilityLabel("internet.add-bookmark.name");
  root.addSubview(textField_);

  auto label = ui::make<ui::Label>(ui::Rect{20, textField_->bottom() + 10, textField_->width() - 10, 20});
  label->setTextColor(ui::Color::darkGrayColor());
  label->setFont(ui::Font::systemFontOfSize(15));
  label->setText(address_.value_or(""));
  root.addSubview(label);

  auto save = ui::make<RoundRectButton>(ui::Rect{root.width() - 110, textField_->bottom() + 50, 100, 38});
  save->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleBottomMargin);
  save->setTitle(localized("button.save"), ui::controlstate::Normal);
  std::weak_ptr<WebAddBookmarkController> weak = std::static_pointer_cast<WebAddBookmarkController>(shared());
  save->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnAction_Touched();
      },
      ui::controlevent::TouchUpInside);
  root.addSubview(save);
  textField_->becomeFirstResponder();
}

void WebAddBookmarkController::btnAction_Touched() { addBookmark(); }

bool WebAddBookmarkController::textFieldShouldReturn(ui::TextField&) {
  addBookmark();
  return true;
}

void WebAddBookmarkController::addBookmark() {
  if (!address_ || textField_->text().empty()) return;
  auto favorites = WebEntries::favorites();
  favorites.push_back(Value(ValueArray{Value(*address_), Value(textField_->text())}));
  if (auto& settings = globals().settings) settings->setWebFavorites(favorites);
  if (auto delegate = delegate_.lock()) delegate->webAddBookmarkController_Done();
}

}  // namespace quorlane
