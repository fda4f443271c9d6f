#pragma once
// The about screen: the product's title, version and build from the bundle
// over a fixed description of what the application prints.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace quorlane {

namespace ui {
class Label;
class ScrollView;
}  // namespace ui

class AboutController : public ui::ViewController {
 public:
  static constexpr const char* kAboutText =
      "Print from iPhone or iPad without a computer. We automatically detect printers available on your WiFI "
      "network.\n\nConnect to legacy printers without WiFI using our free software for Mac and PC.\n\nYou can "
      "print:\n\n- Images and photos\n- Web pages\n- Emails and attachments\n- Contacts\n- Facebook photos\n- "
      "Mircosoft office documents (docx, xlsx, pptx) and PDF\n- Content from other apps including Mail, Safari and "
      "Notes, by copying and pasting (Paste to Print)\n(more to come)\n\nHave a good print!";

  // "Title Version (Build)" from the bundle's values.
  static std::string headerText();

  const std::shared_ptr<ui::Label>& headerLabel() const { return headerLabel_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

  void viewDidLoad() override;

 private:
  std::shared_ptr<ui::Label> headerLabel_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> textLabel_;
};

}  // namespace quorlane
