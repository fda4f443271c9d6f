#include "screens/online/SignInWebController.h"

#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/web/WebView.h"

namespace quorlane {

SignInWebController::SignInWebController(std::string authorizationURL, std::string redirectPrefix,
                                         Completion completion)
    : authorizationURL_(std::move(authorizationURL)),
      redirectPrefix_(std::move(redirectPrefix)),
      completion_(std::move(completion)) {}

std::shared_ptr<SignInWebController> SignInWebController::present(std::string authorizationURL,
                                                                  std::string redirectPrefix, Completion completion) {
  auto controller = std::make_shared<SignInWebController>(std::move(authorizationURL), std::move(redirectPrefix),
                                                          std::move(completion));
  // In a navigation container of its own, for the cancel button.
  auto container = std::make_shared<ui::NavigationController>(controller);
  if (auto top = Utils::topMostController()) top->presentViewController(container, true);
  return controller;
}

std::shared_ptr<SignInWebController> SignInWebController::presentGoogleSignIn() {
  auto& client = kits::GoogleSignIn::sharedInstance();
  auto authorization = client.beginAuthorization();
  if (!authorization) return nullptr;
  return present(*authorization, client.redirectURI(), [](const std::optional<std::string>& redirect) {
    // Once its page is closed, the sign-in waits for nothing more.
    auto& signIn = kits::GoogleSignIn::sharedInstance();
    if (!redirect || !signIn.handleURL(*redirect)) signIn.cancelAuthorization();
  });
}

void SignInWebController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  std::weak_ptr<SignInWebController> weak = std::static_pointer_cast<SignInWebController>(shared());
  navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
      localized("button.cancel"), ui::BarButtonItemStyle::Plain, [weak] {
        if (auto self = weak.lock()) self->cancel();
      }));
  webView_ = ui::make<web::WebView>(view()->bounds());
  webView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  webView_->setDelegate(weak);
  view()->addSubview(webView_);
  webView_->loadURL(authorizationURL_);
}

bool SignInWebController::webView_shouldStartLoadWithRequest(web::WebView&, const web::WebRequest& request,
                                                             web::NavigationType) {
  if (!request.url.starts_with(redirectPrefix_)) return true;
  finish(request.url);
  return false;
}

void SignInWebController::webView_didFailLoadWithError(web::WebView&, const std::string& error) {
  // The page stays, so the user sees it and can close it.
  QLOG_WARN("sign-in page failed: {}", error);
}

void SignInWebController::cancel() { finish(std::nullopt); }

void SignInWebController::finish(const std::optional<std::string>& redirect) {
  auto completion = std::move(completion_);
  completion_ = nullptr;
  ui::ViewController* shown = navigationController();
  if (!shown) shown = this;
  if (auto* presenting = shown->presentingViewController()) presenting->dismissViewControllerAnimated(true);
  if (completion) completion(redirect);
}

}  // namespace quorlane
