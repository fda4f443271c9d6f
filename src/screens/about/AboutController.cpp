#include "screens/about/AboutController.h"

#include "platform/foundation/BundleInfo.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace quorlane {

std::string AboutController::headerText() {
  auto& bundle = BundleInfo::shared();
  return bundle.stringForKey("QFApplicationTitle") + " " + bundle.stringForKey("CFBundleShortVersionString") + " (" +
         bundle.stringForKey("CFBundleVersion") + ")";
}

void AboutController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(localized("about.title"));
  auto& root = view();
  root->setBackgroundColor(ui::Color::whiteColor());
  const double width = root->width();

  auto header = ui::make<ui::View>(ui::Rect{0, 0, width, 50});
  header->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  header->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  root->addSubview(header);
  headerLabel_ = ui::make<ui::Label>(ui::Rect{10, 10, width - 20, 30});
  headerLabel_->setBackgroundColor(ui::Color::clearColor());
  headerLabel_->setText(headerText());
  header->addSubview(headerLabel_);

  scrollView_ = ui::make<ui::ScrollView>(ui::Rect{0, 60, width, root->height() - 60});
  scrollView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  root->addSubview(scrollView_);
  textLabel_ = ui::make<ui::Label>(ui::Rect{10, 0, scrollView_->width() - 20, 400});
  textLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  textLabel_->setFont(ui::Font::systemFontOfSize(15));
  textLabel_->setNumberOfLines(0);
  textLabel_->setText(kAboutText);
  // Sized to the text at the label's width, so the whole text scrolls.
  ui::Size fitted = textLabel_->sizeThatFits({textLabel_->width(), 0});
  textLabel_->setFrame({10, 0, textLabel_->width(), fitted.height});
  scrollView_->addSubview(textLabel_);
  scrollView_->setContentSize({textLabel_->width(), textLabel_->height() + 20});
}

}  // namespace quorlane
