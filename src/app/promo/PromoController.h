#pragma once
// The composer that recommends the product on a social network: the user's
// words, a card with the product's icon, name and message, and Post. The
// network subclasses sign in and post; this class only lays out and closes.

#include <memory>
#include <string>

#include "platform/ui/TextViewDelegate.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace ui {
class ImageView;
class Label;
class TextView;
}  // namespace ui
class RoundRectButton;

class PromoController : public CustomViewController, public ui::TextViewDelegate {
 public:
  static constexpr const char* kPlaceholder = "What's on your mind?";

  void viewDidLoad() override;
  // The keyboard is up when the composer opens.
  void viewDidAppear(bool animated) override;
  void textViewDidChange(ui::TextView& textView) override;
  // Sends the post, once: Post takes no tap while it is under way.
  void btnAction_Touched();
  // Sends the post; the network subclasses fill it in.
  virtual void startPost() {}
  // The post is done: closes the composer, if the user still sees it.
  virtual void finishPost();
  // The post failed: Post takes a tap again.
  void postFailed();
  bool posting() const { return posting_; }
  // Presents this composer in a navigation container of its own.
  void show();

  std::string text() const;
  static std::string link();
  static std::string appName() { return "Quillfern"; }
  static std::string shareMessage();
  static std::string shareText();

  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
  const std::shared_ptr<ui::Label>& placeholderLabel() const { return placeholderLabel_; }
  const std::shared_ptr<RoundRectButton>& postButton() const { return postButton_; }

 private:
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::ImageView> iconImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> descriptionLabel_;
  std::shared_ptr<ui::Label> placeholderLabel_;
  std::shared_ptr<RoundRectButton> postButton_;
  bool posting_ = false;
};

}  // namespace quorlane
