#pragma once
// Prints a document the user picks from the local folders through the
// document picker. The picker hands over a copy inside the program, which is
// printed 1.5 s later; the original stays as it was. The pick counts as
// opened from the moment it is made: a document opened in those 1.5 s shows
// instead, and the copy is dropped.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/controls/AlphaButton.h"

namespace quorlane {

namespace ui {
class Label;
}

class iCloudController : public CustomViewController {
 public:
  static constexpr double kOpenDelay = 1.5;
  // The extensions of the document types the picker offers (images, PDF,
  // plain text and the office documents).
  static const std::set<std::string>& documentTypes();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  const std::shared_ptr<AlphaButton>& btnLogin() const { return btnLogin_; }
  // Opens the picker over the documents folder (QUORLANE_PICKER_FOLDER,
  // else the home folder's Documents).
  void myAction();
  void documentPicker_didPickDocumentAtURL(const std::filesystem::path& picked);
  void openDocumentAtPath(const std::filesystem::path& path);
  static std::filesystem::path pickerFolder();

 private:
  // A document opened since the pick of `copy`: that copy, if it still
  // waits to open, goes (taken by value: it may be pendingCopy_ itself).
  void abandonPick(std::filesystem::path copy);

  std::shared_ptr<AlphaButton> btnLogin_;
  // The copy waiting for the timer, until it opens or is abandoned.
  std::optional<std::filesystem::path> pendingCopy_;
  Timer openTimer_;
};

}  // namespace quorlane
