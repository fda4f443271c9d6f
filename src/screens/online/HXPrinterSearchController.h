#pragma once
// Finds further printers of the online service by keyword, optionally only
// those online, and shows the answer on a results screen whose pick goes to
// this screen's delegate.

#include <memory>
#include <string>
#include <vector>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/online/ScreenRequest.h"

namespace quorlane {

namespace ui {
class Switch;
}  // namespace ui
class CustomShapedTextField;
class HXFoundPrintersDelegate;
class RoundRectButton;

class HXPrinterSearchController : public CustomViewController,
                                  public InetProviderDelegate,
                                  public ui::TextFieldDelegate {
 public:
  const std::shared_ptr<CustomShapedTextField>& txtKeyword() const { return txtKeyword_; }
  const std::shared_ptr<ui::Switch>& swOnline() const { return swOnline_; }
  const std::shared_ptr<RoundRectButton>& btnAction() const { return btnAction_; }
  bool presenting() const { return presenting_; }
  std::shared_ptr<HXFoundPrintersDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HXFoundPrintersDelegate> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void find(const std::string& keyword);
  void btnAction_Touched();

  bool textFieldShouldReturn(ui::TextField& field) override;
  void inetProvider_SearchPrintersFinished(const std::vector<std::shared_ptr<HXPrinter>>& printers) override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override;

 private:
  std::shared_ptr<CustomShapedTextField> txtKeyword_;
  std::shared_ptr<ui::Switch> swOnline_;
  std::shared_ptr<RoundRectButton> btnAction_;
  bool presenting_ = false;
  ScreenRequest request_;
  std::weak_ptr<HXFoundPrintersDelegate> delegate_;
};

}  // namespace quorlane
