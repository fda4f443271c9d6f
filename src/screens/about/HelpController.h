#pragma once
// The help screen: the product's help page (or a page its presenter names)
// in a web view. The web view's user-agent text becomes the registered
// default "UserAgent" for the rest of the run. A page that cannot be loaded
// is reported in an alert and the screen stays open.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

namespace quorlane {

namespace web {
class WebView;
}

class HelpController : public ui::ViewController, public web::WebViewDelegate {
 public:
  static constexpr const char* kUserAgentKey = "UserAgent";

  ~HelpController() override;

  const std::optional<std::string>& startUrl() const { return startUrl_; }
  // Set before the view loads; none means the product's help page.
  void setStartUrl(std::optional<std::string> url) { startUrl_ = std::move(url); }
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  void webViewDidStartLoad(web::WebView& view) override;
  void webViewDidFinishLoad(web::WebView& view) override;
  // Every failure, before or after the page commits, ends here.
  void webView_didFailLoadWithError(web::WebView& view, const std::string& error) override;

 private:
  std::shared_ptr<web::WebView> webView_;
  std::optional<std::string> startUrl_;
};

}  // namespace quorlane
