#pragma once
// The Twitter sign-in: gets a request token, shows Twitter's authorisation
// page, catches the navigation to the callback address (which is never
// loaded) to read the verifier (only with the request token it asked for),
// trades it for the access token and stores the pair in the process-wide
// TwitterAccount. Presented inside a CustomNavigationController; the owner
// closes it on authController_Done.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "sources/twitter/TwitterAuthControllerDelegate.h"

namespace quorlane {

class TwitterAuthController : public CustomViewController,
                              public web::WebViewDelegate,
                              public InetProviderDelegate {
 public:
  ~TwitterAuthController() override;

  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  const std::string& url() const { return url_; }
  int requestCount() const { return requestCount_; }
  std::weak_ptr<TwitterAuthControllerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TwitterAuthControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  // A user name typed into the sign-in form after every load.
  const std::optional<std::string>& username() const { return username_; }
  void setUsername(std::optional<std::string> username) { username_ = std::move(username); }

  void viewDidLoad() override;
  void btnCancel_Touched();
  void startedLoading();
  void finishedLoading();
  void receivedVerifier(const std::string& verifier, const std::string& token);

  // InetProviderDelegate
  void inetProvider_RequestTokenFinished(const std::map<std::string, std::string>& reply) override;
  void inetProvider_AccessTokenFinished(const std::map<std::string, std::string>& reply) override;

  // web::WebViewDelegate
  bool webView_shouldStartLoadWithRequest(web::WebView& webView, const web::WebRequest& request,
                                          web::NavigationType type) override;
  void webViewDidStartLoad(web::WebView& webView) override;
  void webViewDidFinishLoad(web::WebView& webView) override;
  void webView_didFailLoadWithError(web::WebView& webView, const std::string& error) override;

 private:
  void loadEnded();

  std::shared_ptr<web::WebView> webView_;
  std::string url_;
  int requestCount_ = 0;
  std::weak_ptr<TwitterAuthControllerDelegate> delegate_;
  std::optional<std::string> username_;
  // The request token of the authorisation page shown; the callback must name it.
  std::optional<std::string> requestToken_;
};

}  // namespace quorlane
