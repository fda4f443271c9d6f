#pragma once
// The login page of the social network in a web view. The page answers by
// sending the view to the redirect address; the dialog catches that request
// before it loads and hands it to the client, which ends the login. Cancel
// ends it as cancelled.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

namespace quorlane::web {
class WebView;
}

namespace quorlane::kits {

class FacebookLoginDialog : public ui::ViewController, public web::WebViewDelegate {
 public:
  FacebookLoginDialog(std::string loginURL, std::string redirectURI);

  const std::string& loginURL() const { return loginURL_; }
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }

  void viewDidLoad() override;

  bool webView_shouldStartLoadWithRequest(web::WebView& view, const web::WebRequest& request,
                                          web::NavigationType type) override;
  void webView_didFailLoadWithError(web::WebView& view, const std::string& error) override;

 private:
  std::string loginURL_;
  std::string redirectURI_;
  std::shared_ptr<web::WebView> webView_;
};

}  // namespace quorlane::kits
