#pragma once
// The in-app browser: the user types an address or picks a favourite or a
// history entry, follows links and prints the page as the web view lays it
// out. Every completed load is recorded in the browsing history.
//
// Each screen has a web view and an address of its own; a new browser
// screen shows the last address any screen showed, without loading it.
// A screen opened for a document shows the document's file first and, when
// `deleteUrl` is set, removes it on closing if it is a copy the application
// made (never any other file).

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "sources/web/WebBookmarksDelegate.h"

#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace ui {
class PanGestureRecognizer;
class PopoverController;
class TextField;
}  // namespace ui

class AlphaButton;
class TopBar;

class WebPageController : public CustomViewController,
                          public web::WebViewDelegate,
                          public ui::TextFieldDelegate,
                          public WebBookmarksDelegate {
 public:
  static constexpr size_t kHistoryLimit = 100;

  ~WebPageController() override;

  const std::optional<std::string>& initialUrl() const { return initialUrl_; }
  void setInitialUrl(std::optional<std::string> url) { initialUrl_ = std::move(url); }
  bool deleteUrl() const { return deleteUrl_; }
  void setDeleteUrl(bool remove) { deleteUrl_ = remove; }

  // The screen's web view, made with its view.
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  // The address the screen shows.
  const std::string& address() const { return address_; }
  // The address the last browser screen showed.
  static const std::string& currentAddress();

  const std::shared_ptr<ui::TextField>& txtUrl() const { return txtUrl_; }
  const std::shared_ptr<AlphaButton>& btnStop() const { return btnStop_; }
  const std::shared_ptr<AlphaButton>& btnReload() const { return btnReload_; }
  const std::shared_ptr<AlphaButton>& btnBack() const { return btnBack_; }
  const std::shared_ptr<AlphaButton>& btnForward() const { return btnForward_; }
  const std::shared_ptr<AlphaButton>& btnFavorite() const { return btnFavorite_; }
  const std::shared_ptr<ui::View>& toolbar() const { return toolbar_; }
  bool hidingToolbar() const { return hidingToolbar_; }
  int requestCount() const { return requestCount_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void openUrl(const std::string& text);
  static std::string urlWithProtocol(const std::string& text);
  static std::string urlWithoutProtocol(const std::string& text);

  void printButton_Touched();
  void btnStop_Touched();
  void btnReload_Touched();
  void btnBack_Touched();
  void btnForward_Touched();
  void btnFavorite_Touched(ui::View& sender);
  void btnBookmarks_Touched(ui::View& sender);
  bool webViewContentIsEmpty();

  void pan_Activated(ui::PanGestureRecognizer& recognizer);
  void showToolbar();
  void hideToolbar();

  // WebBookmarksDelegate
  void webBookmarksController_SelectedAddress(const std::string& address) override;
  void webAddBookmarkController_Done() override;

  // ui::TextFieldDelegate
  bool textFieldShouldReturn(ui::TextField& field) override;
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;

  // web::WebViewDelegate
  bool webView_shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest& request,
                                          web::NavigationType type) override;
  void webViewDidStartLoad(web::WebView& webView) override;
  void webViewDidFinishLoad(web::WebView& webView) override;
  void webView_didFailLoadWithError(web::WebView& webView, const std::string& error) override;

  // The web engine's text of a load that another navigation replaced, which
  // is no failure to report (code -999 of the design).
  static bool isCancellation(const std::string& error);

 private:
  void setAddress(const std::string& address);
  // Stops the load under way and shows the page that stays as loaded.
  void stopLoad();
  void loadEnded(web::WebView& webView);
  void incRequestCount();
  void decRequestCount();
  void startLoading();
  void finishLoading();
  void recordHistory();
  void presentDialog(const std::shared_ptr<ui::ViewController>& controller, ui::View& sender);
  void closeDialog();
  std::shared_ptr<AlphaButton> makeButton(const std::string& image, void (WebPageController::*action)());

  std::shared_ptr<TopBar> topBar_;
  std::shared_ptr<ui::View> vAddress_;
  std::shared_ptr<ui::TextField> txtUrl_;
  std::shared_ptr<AlphaButton> btnStop_, btnReload_, btnBack_, btnForward_, btnFavorite_, btnBookmarks_;
  std::shared_ptr<ui::View> toolbar_;
  bool hidingToolbar_ = false;
  std::shared_ptr<ui::PanGestureRecognizer> panGesture_;
  std::shared_ptr<ui::PopoverController> popover_;
  int requestCount_ = 0;
  // A failure of the load the user last started has been shown.
  bool failureAlerted_ = false;
  // The last load failed: no page loaded, so none goes into the history.
  bool loadFailed_ = false;
  std::optional<std::string> initialUrl_;
  bool deleteUrl_ = false;
  std::shared_ptr<web::WebView> webView_;
  std::string address_;
};

}  // namespace quorlane
