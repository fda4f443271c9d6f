#include "screens/about/HelpController.h"

#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/web/WebView.h"
#include "screens/about/ProductSite.h"

namespace quorlane {

HelpController::~HelpController() {
  if (!webView_) return;
  webView_->setDelegate({});
  webView_->stopLoading();
}

void HelpController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(localized("help.title"));
  auto& root = view();
  webView_ = ui::make<web::WebView>(root->bounds());
  webView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  webView_->setDelegate(std::dynamic_pointer_cast<web::WebViewDelegate>(shared()));
  root->addSubview(webView_);

  // Registered, never stored: the next run asks its own web view again.
  if (webView_->ready()) {
    web::ScriptResult agent = webView_->evaluateScript("navigator.userAgent");
    if (agent.ok() && agent.value.is_string()) {
      UserDefaults::standardUserDefaults().registerDefaults({{kUserAgentKey, Value(agent.value.get<std::string>())}});
    }
  }
  webView_->loadURL(startUrl_.value_or(ProductSite::helpUrl()));
}

void HelpController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void HelpController::webViewDidStartLoad(web::WebView&) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
}

void HelpController::webViewDidFinishLoad(web::WebView&) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void HelpController::webView_didFailLoadWithError(web::WebView&, const std::string& error) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  Utils::alertError(error);
}

}  // namespace quorlane
