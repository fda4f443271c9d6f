#include "sources/twitter/TwitterAuthController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/web/WebCookieStore.h"
#include "sources/twitter/FormPairs.h"
#include "sources/twitter/TwitterAccount.h"
#include "sources/twitter/TwitterEndpoints.h"

namespace quorlane {

namespace {

void showNetworkActivity(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }

// Fills Twitter's sign-in field and clears its placeholder label.
std::string fillUsernameScript(const std::string& username) {
  return "(function(name){var field=document.getElementById('username_or_email');if(!field)return;"
         "var labels=document.getElementsByTagName('LABEL');for(var i=0;i<labels.length;i++){"
         "if(labels[i].htmlFor==='username_or_email')labels[i].innerHTML='';}field.value=name;})(" +
         nlohmann::json(username).dump() + ")";
}

}  // namespace

TwitterAuthController::~TwitterAuthController() {
  if (webView_) webView_->setDelegate({});
}

void TwitterAuthController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle("Twitter");
  webView_ = std::make_shared<web::WebView>(view()->bounds());
  webView_->setDelegate(std::static_pointer_cast<TwitterAuthController>(shared()));
  webView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  view()->addSubview(webView_);
  showNetworkActivity(true);
  if (auto provider = globals().inetProvider)
    provider->startRequestToken(std::static_pointer_cast<TwitterAuthController>(shared()));
}

void TwitterAuthController::btnCancel_Touched() {
  showNetworkActivity(false);
  if (auto presenter = ModalPresenter::shared()) presenter->dismissModalController();
}

void TwitterAuthController::inetProvider_RequestTokenFinished(const std::map<std::string, std::string>& reply) {
  auto token = reply.find("oauth_token");
  // Only the callback that names this token ends the sign-in.
  requestToken_ = token != reply.end() ? std::optional<std::string>(token->second) : std::nullopt;
  // Only the sign-in's own site forgets its session; other sites keep theirs.
  web::WebCookieStore::deleteCookies(TwitterEndpoints::cookieDomain());
  url_ = TwitterEndpoints::apiOrigin() + "/oauth/authorize?oauth_token=" + requestToken_.value_or("");
  webView_->loadURL(url_);
}

bool TwitterAuthController::webView_shouldStartLoadWithRequest(web::WebView&, const web::WebRequest& request,
                                                               web::NavigationType type) {
  const std::string body(request.body.begin(), request.body.end());
  for (const auto& part : splitText(body, '&')) {
    if (part.starts_with("deny=")) {
      btnCancel_Touched();
      break;
    }
  }
  if (request.url == TwitterEndpoints::mobileHomeUrl()) {
    // The sign-in lost its way; it starts over with a new request token.
    showNetworkActivity(true);
    if (auto provider = globals().inetProvider)
      provider->startRequestToken(std::static_pointer_cast<TwitterAuthController>(shared()));
    return false;
  }
  if (request.url.starts_with(TwitterEndpoints::callbackUrl())) {
    auto query = request.url.find('?');
    auto pairs = formPairs(query == std::string::npos ? std::string_view() : std::string_view(request.url).substr(query + 1));
    auto token = pairs.find("oauth_token");
    auto verifier = pairs.find("oauth_verifier");
    if (token != pairs.end() && verifier != pairs.end()) receivedVerifier(verifier->second, token->second);
    return false;
  }
  if (type == web::NavigationType::LinkClicked || type == web::NavigationType::FormSubmitted) {
    url_ = request.url;
    setTitle(request.url);
  }
  return true;
}

void TwitterAuthController::receivedVerifier(const std::string& verifier, const std::string& token) {
  // A callback for another request token is not this sign-in's: a page may
  // try to sign the user in to an account of its choosing.
  if (!requestToken_ || requestToken_->empty() || token != *requestToken_) {
    QLOG_WARN("Twitter callback refused: it names another request token than the one asked for");
    return;
  }
  requestToken_.reset();
  showNetworkActivity(true);
  if (auto provider = globals().inetProvider)
    provider->startAccessToken(std::static_pointer_cast<TwitterAuthController>(shared()), token, verifier);
}

void TwitterAuthController::inetProvider_AccessTokenFinished(const std::map<std::string, std::string>& reply) {
  showNetworkActivity(false);
  auto& account = TwitterAccount::shared();
  account.setOauthToken(reply.at("oauth_token"));
  account.setOauthTokenSecret(reply.at("oauth_token_secret"));
  if (auto delegate = delegate_.lock()) delegate->authController_Done();
}

void TwitterAuthController::webViewDidStartLoad(web::WebView&) {
  if (requestCount_++ == 0) startedLoading();
}

void TwitterAuthController::webViewDidFinishLoad(web::WebView&) { loadEnded(); }

void TwitterAuthController::webView_didFailLoadWithError(web::WebView&, const std::string&) { loadEnded(); }

void TwitterAuthController::loadEnded() {
  if (requestCount_-- == 1) finishedLoading();
}

void TwitterAuthController::startedLoading() { showNetworkActivity(true); }

void TwitterAuthController::finishedLoading() {
  showNetworkActivity(false);
  std::string title = webView_->stringByEvaluatingJavaScript("document.title");
  if (!title.empty()) setTitle(title);
  if (username_) webView_->evaluateScript(fillUsernameScript(*username_));
}

}  // namespace quorlane
