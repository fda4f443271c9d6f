#include "platform/kits/facebook/FacebookLoginDialog.h"

#include "platform/foundation/Log.h"
#include "platform/kits/facebook/FacebookClient.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

namespace quorlane::kits {

FacebookLoginDialog::FacebookLoginDialog(std::string loginURL, std::string redirectURI)
    : loginURL_(std::move(loginURL)), redirectURI_(std::move(redirectURI)) {
  setTitle("Facebook");
}

void FacebookLoginDialog::viewDidLoad() {
  navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
      "Cancel", ui::BarButtonItemStyle::Plain, [] { FacebookClient::shared().cancelLogin(); }));
  webView_ = std::make_shared<web::WebView>(view()->bounds());
  webView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  webView_->setDelegate(std::dynamic_pointer_cast<web::WebViewDelegate>(shared()));
  view()->addSubview(webView_);
  if (!webView_->ready()) {
    QLOG_WARN("Login page cannot be shown: {}", webView_->engineError());
    return;
  }
  webView_->loadURL(loginURL_);
}

bool FacebookLoginDialog::webView_shouldStartLoadWithRequest(web::WebView&, const web::WebRequest& request,
                                                             web::NavigationType) {
  if (!request.url.starts_with(redirectURI_)) return true;
  FacebookClient::shared().finishLogin(request.url);
  return false;
}

void FacebookLoginDialog::webView_didFailLoadWithError(web::WebView&, const std::string& error) {
  // The page stays up with its error; Cancel still ends the login.
  QLOG_WARN("Login page failed to load: {}", error);
}

}  // namespace quorlane::kits
