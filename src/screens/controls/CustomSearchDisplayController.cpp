/*
 * Pairs a search bar with a dimming overlay button placed in the bar's superview just beneath the
 * bar. As the bar's delegate, it records whether editing is under way. It shows the overlay only
 * while editing with an empty query, and stops a scroll-view host from scrolling for that time. A
 * tap on the overlay clears the text and resigns the bar, as the search button also resigns it.
 */
#include "screens/controls/CustomSearchDisplayController.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace quorlane {

std::shared_ptr<CustomSearchDisplayController> CustomSearchDisplayController::initWithSearchBar(
    std::shared_ptr<CustomSearchBar> bar) {
  // The constructor is private, so the object is built with new rather than make_shared.
  auto controller = std::shared_ptr<CustomSearchDisplayController>(new CustomSearchDisplayController());
  controller->searchBar_ = bar;
  bar->setController(controller);

  ui::View* host = bar->superview();
  ui::Size size = host ? host->size() : ui::Size{};
  controller->grayView_ = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, size.width, size.height});
  controller->grayView_->setBackgroundColor(ui::Color::blackColor().withAlpha(0.5));
  controller->grayView_->setHidden(true);
  // A strong capture would let the overlay, which the controller owns, keep its own controller
  // alive.
  std::weak_ptr<CustomSearchDisplayController> weak = controller;
  controller->grayView_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->grayView_Touched();
      },
      ui::controlevent::TouchUpInside);
  // With no superview the overlay stays zero-sized and unattached, and showOverlay finds no list
  // to freeze.
  if (host) host->insertSubviewBelow(controller->grayView_, bar.get());
  return controller;
}

bool CustomSearchDisplayController::active() const { return searchBarEditing_ || !searchBar_->text().empty(); }

void CustomSearchDisplayController::showOverlay(bool shown) {
  grayView_->setHidden(!shown);
  if (auto* list = dynamic_cast<ui::ScrollView*>(grayView_->superview())) list->setScrollEnabled(!shown);
}

bool CustomSearchDisplayController::searchBarShouldBeginEditing(CustomSearchBar& bar) {
  searchBarEditing_ = true;
  // A bar that already holds a query starts editing without the dim.
  showOverlay(bar.text().empty());
  return true;
}

void CustomSearchDisplayController::searchBar_textDidChange(CustomSearchBar&, const std::string& text) {
  // Typing hides the overlay; deleting back to empty shows it again.
  if (searchBarEditing_) showOverlay(text.empty());
}

bool CustomSearchDisplayController::searchBarShouldEndEditing(CustomSearchBar&) {
  searchBarEditing_ = false;
  showOverlay(false);
  return true;
}

void CustomSearchDisplayController::searchBarSearchButtonClicked(CustomSearchBar& bar) { bar.resignFirstResponder(); }

void CustomSearchDisplayController::grayView_Touched() {
  // Holds the controller alive until both calls below return, whatever they set off.
  auto keep = shared_from_this();
  searchBar_->setText("");
  searchBar_->resignFirstResponder();
}

}  // namespace quorlane
