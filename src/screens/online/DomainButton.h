#pragma once
// The tappable field that shows which printing domain the online service is
// reached at: the domain's name above its host, with an arrow at the right
// end. The screens that own it fill in the two lines.

#include <memory>

#include "screens/controls/RoundRectButton.h"

namespace quorlane {

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class DomainButton : public RoundRectButton {
 public:
  explicit DomainButton(const ui::Rect& frame = {});
  const char* className() const override { return "DomainButton"; }

  const std::shared_ptr<ui::Label>& domainLabel() const { return domainLabel_; }
  void setDomainLabel(std::shared_ptr<ui::Label> label) { domainLabel_ = std::move(label); }
  const std::shared_ptr<ui::Label>& addressLabel() const { return addressLabel_; }
  void setAddressLabel(std::shared_ptr<ui::Label> label) { addressLabel_ = std::move(label); }

  // Shows the stored printing domain; `businessAware` names the business
  // domain by its own name instead of "Public".
  void showPrintingDomain(bool businessAware);

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> domainLabel_;
  std::shared_ptr<ui::Label> addressLabel_;
  std::shared_ptr<ui::ImageView> arrow_;
};

}  // namespace quorlane
