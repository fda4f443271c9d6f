#pragma once
// The extension's last screen: the document is ready, switch back to the
// application of this edition. Its button ends the share request.

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace quorlane {

class ExtensionContext;

class DoneViewController : public ui::ViewController {
 public:
  // The edition the extension runs as when nothing else is set.
  static constexpr const char* kDefaultEdition = "qfpExt";

  DoneViewController(std::shared_ptr<ExtensionContext> context, std::string bundleIdentifier);

  // The bundle identifier of an edition ("qfpExt" and so on).
  static std::string bundleIdentifierForEdition(const std::string& edition);

  void loadView() override;
  void viewDidLoad() override;
  void doneButtonTouched();

  const std::string& documentName() const { return documentName_; }
  void setDocumentName(std::string name) { documentName_ = std::move(name); }
  const std::shared_ptr<ui::Label>& switchAppLabel() const { return switchAppLabel_; }
  const std::shared_ptr<ui::ImageView>& appIconImageView() const { return appIconImageView_; }
  // The name of the icon shown, so scripts and tests can tell the edition.
  const std::string& appIconName() const { return appIconName_; }

 private:
  void applyEdition();

  std::shared_ptr<ExtensionContext> context_;
  std::string bundleIdentifier_;
  std::string documentName_;
  std::string appIconName_;
  std::shared_ptr<ui::Label> documentLabel_, documentNameLabel_, readyLabel_, switchAppLabel_, sectionLabel_;
  std::shared_ptr<ui::ImageView> appIconImageView_, sectionIconImageView_;
  std::shared_ptr<ui::Button> doneButton_;
};

}  // namespace quorlane
