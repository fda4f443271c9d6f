#pragma once
// Base of the wizard's three Windows-share pages (workgroups, computers,
// printer shares). Each page browses one level with a browser of its own:
// while the listing runs only the page's text shows; then the items, or a
// readable message (nothing found, the listing's error) under the text.
// Credentials typed into the login form of one page reach the later pages
// through the stored SMB credentials.
//
// The workgroup and computer pages show the names as a radio group and move
// on with Next; the share page lists rows instead (see
// WizardWinPrintersController).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/discovery/SMBDiscoverDelegate.h"
#include "connectivity/discovery/SMBItem.h"
#include "screens/wizard/WizardPageController.h"

namespace quorlane {

class WizardWinPageController : public WizardPageController, public SMBDiscoverDelegate {
 public:
  const std::optional<std::string>& path() const { return path_; }
  void setPath(std::optional<std::string> value) { path_ = std::move(value); }
  const std::optional<std::string>& workgroup() const { return workgroup_; }
  void setWorkgroup(std::optional<std::string> value) { workgroup_ = std::move(value); }
  const std::shared_ptr<SMBDiscover>& discover() const { return discover_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& errorLabel() const { return errorLabel_; }
  // The radio group of the listed names; null on the share page and until
  // a listing brought items.
  const std::shared_ptr<RadioGroup>& radioGroup() const { return radioGroup_; }
  // What the last listing brought.
  const std::vector<SMBItem>& items() const { return items_; }

  void viewDidLoad() override;
  // A page that leaves ends its browse: no answer or login form of it
  // comes later.
  void willMoveToParentViewController(ui::ViewController* parent) override;
  void btnNext_Touched() override;
  // Shows `text` under the page's text; from any thread.
  void updateErrorText(const std::string& text);

  void smbDiscover_getItems(SMBDiscover& discover, const std::vector<SMBItem>& items) override;
  void smbDiscover_didFailWithError(SMBDiscover& discover, const SMBDiscoverError& error) override;
  void smbDiscover_askForLogin(SMBDiscover& discover, const std::string& title, const std::string& message,
                               SMBLoginAnswer answer, SMBLoginCancel cancel) override;
  void smbDiscover_selectPrinterDidFail(SMBDiscover& discover, const SMBDiscoverError& error) override;

 protected:
  virtual std::string titleKey() const = 0;
  virtual std::string textKey() const = 0;
  // The page Next opens for the chosen item; null for a page without Next.
  virtual std::shared_ptr<WizardWinPageController> nextPageFor(const SMBItem& item) const = 0;
  // Adds what goes between the text and the error label (the share page's
  // line); answers the bottom of what it added.
  virtual double addBelowText(double textBottom) { return textBottom; }
  virtual void addButtons();
  // Main thread: the listed items are in items().
  virtual void showItems();
  // Puts the view that shows the items into the page (in place of an
  // earlier one); it moves down when the message above it grows.
  void setItemsView(const std::shared_ptr<ui::View>& itemsView);

 private:
  // Main thread, for an answer to the page's browse: `then` runs unless the
  // page has left since the browse began.
  void whileBrowseShown(std::function<void(WizardWinPageController&)> then);

  std::optional<std::string> path_;
  std::optional<std::string> workgroup_;
  std::shared_ptr<SMBDiscover> discover_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Label> errorLabel_;
  std::shared_ptr<RadioGroup> radioGroup_;
  std::shared_ptr<ui::View> itemsView_;
  std::vector<SMBItem> items_;
  uint64_t browseVisit_ = 0;
};

}  // namespace quorlane
