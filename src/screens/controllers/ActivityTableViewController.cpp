#include "screens/controllers/ActivityTableViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

namespace quorlane {

void ActivityTableViewController::viewDidLoad() {
  EmptyTableViewController::viewDidLoad();
  auto& page = view();
  activityView_ =
      ui::make<ui::View>(ui::Rect{(page->width() - kActivityBoxSize) / 2, (page->height() - kActivityBoxSize) / 2,
                                  kActivityBoxSize, kActivityBoxSize});
  activityView_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin |
                                     ui::autoresizing::FlexibleTopMargin | ui::autoresizing::FlexibleBottomMargin);
  activityView_->layer().setCornerRadius(5);
  activityView_->setBackgroundColor(ui::Color::blackColor().withAlpha(0.4));
  page->addSubview(activityView_);

  activityIndicator_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
  activityIndicator_->sizeToFit();
  ui::Size spinner = activityIndicator_->bounds().size;
  activityIndicator_->setFrame(
      {(kActivityBoxSize - spinner.width) / 2, (kActivityBoxSize - spinner.height) / 2, spinner.width, spinner.height});
  activityView_->addSubview(activityIndicator_);
  startActivity();
}

void ActivityTableViewController::startActivity() {
  emptyLabel()->setHidden(true);
  activityView_->setHidden(false);
  activityIndicator_->startAnimating();
}

void ActivityTableViewController::finishActivityWithEmptySet(bool emptySet, const std::optional<std::string>& error) {
  std::weak_ptr<ActivityTableViewController> weak = std::static_pointer_cast<ActivityTableViewController>(shared());
  dispatch::main([weak, emptySet, error] {
    if (auto self = weak.lock()) self->finishActivity(emptySet, error);
  });
}

void ActivityTableViewController::finishActivity(bool emptySet, const std::optional<std::string>& error) {
  view();  // a load may end before the screen was ever shown
  activityIndicator_->stopAnimating();
  activityView_->setHidden(true);
  if (emptySet || error) {
    if (error) emptyLabel()->setText(*error);
    emptyLabel()->setHidden(false);
    emptyLabel()->sizeToFit();
  } else {
    tableView()->reloadData();
  }
}

}  // namespace quorlane
