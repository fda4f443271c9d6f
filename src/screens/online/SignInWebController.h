#pragma once
// The interactive sign-in of an online account: the service's authorization
// page in the program's own web view. The page ends by sending the browser to
// the account's redirect address (often of the program's own scheme, by a
// redirect or a script); the web view reports that navigation here, where it
// is caught, never loaded, and handed to the service's client. Closing the
// screen first counts as a cancel.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/web/WebViewDelegate.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace web {
class WebView;
}

class SignInWebController : public CustomViewController, public web::WebViewDelegate {
 public:
  // The redirect, or none when the user closed the page.
  using Completion = std::function<void(const std::optional<std::string>& redirect)>;

  SignInWebController(std::string authorizationURL, std::string redirectPrefix, Completion completion);
  // Shows the page over the top-most screen.
  static std::shared_ptr<SignInWebController> present(std::string authorizationURL, std::string redirectPrefix,
                                                      Completion completion);
  // The Google account's sign-in, for the scopes set in the shared sign-in
  // client, whose redirect goes to that client; none when the client cannot
  // start one.
  static std::shared_ptr<SignInWebController> presentGoogleSignIn();

  void viewDidLoad() override;
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  bool webView_shouldStartLoadWithRequest(web::WebView& view, const web::WebRequest& request,
                                          web::NavigationType type) override;
  void webView_didFailLoadWithError(web::WebView& view, const std::string& error) override;
  // Closes the page without a sign-in.
  void cancel();

 private:
  void finish(const std::optional<std::string>& redirect);

  std::string authorizationURL_;
  std::string redirectPrefix_;
  Completion completion_;
  std::shared_ptr<web::WebView> webView_;
};

}  // namespace quorlane
