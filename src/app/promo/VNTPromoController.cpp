/*
 * Shows one promotion page and acts on what the page's script sends. The constructor builds a
 * navigation stack around a titled root. loadView puts Cancel on the root's bar, and viewDidLoad
 * fills the root with the web view, which loads the page uncached under a time limit. Messages
 * from the two handlers arrive in userContentController_didReceiveScriptMessage. It opens web
 * links, opens the learn-more site, records "never show" under the page address, and closes the
 * screen through the modal presenter.
 */
#include "app/promo/VNTPromoController.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "app/promo/VNTPromoConfig.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/ModalPresenter.h"
#include "core/util/Utils.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

namespace quorlane {

bool VNTPromoController::isWebAddress(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  const std::string scheme = lowercase(std::string_view(url).substr(0, colon));
  return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

namespace {
std::shared_ptr<ui::ViewController> makeRoot() {
  auto root = std::make_shared<ui::ViewController>();
  root->setTitle("Larkspan");
  return root;
}

// "https://host:port/path?query" -> "https://host:port".
std::string originOf(const std::string& url) {
  auto scheme = url.find("://");
  // Without "://" the address is kept whole; with no path, query or fragment after the host,
  // find_first_of gives npos and substr also keeps it whole.
  if (scheme == std::string::npos) return url;
  return url.substr(0, url.find_first_of("/?#", scheme + 3));
}
}  // namespace

VNTPromoController::VNTPromoController(std::string promoURL)
    : ui::NavigationController(makeRoot()), promoURL_(std::move(promoURL)) {
  // The stack holds only the root made by makeRoot, so front() is that root.
  rootVC_ = viewControllers().front();
  // The web view starts with an empty frame; prepareWebView sizes it to the root's view.
  webView_ = ui::make<web::WebView>(ui::Rect{});
}

std::string VNTPromoController::learnMoreUrl() {
  return env::text(kLearnMoreVariable, kDefaultLearnMoreUrl);
}

void VNTPromoController::loadView() {
  // The bar takes the root's items when it is built.
  prepareNavBar();
  ui::NavigationController::loadView();
}

void VNTPromoController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  // This runs after the base class's viewDidLoad, so the views exist to receive the web view.
  prepareWebView();
}

void VNTPromoController::prepareNavBar() {
  // The button holds the controller weakly, so the bar item, which the controller reaches through
  // its root, does not keep the controller alive.
  std::weak_ptr<ui::ViewController> weakSelf = shared();
  rootVC_->navigationItem().setRightBarButtonItem(
      std::make_shared<ui::BarButtonItem>("Cancel", ui::BarButtonItemStyle::Plain, [weakSelf] {
        if (auto self = std::static_pointer_cast<VNTPromoController>(weakSelf.lock())) self->handleCloseButton();
      }));
}

void VNTPromoController::prepareWebView() {
  std::weak_ptr<ui::ViewController> weakSelf = shared();
  for (const char* name : {kCallbackHandler, kStoreHandler}) {
    // The handler captures weakly, as Cancel does; name points at one of the two static constants,
    // so it stays valid for the handler's whole life.
    webView_->addScriptMessageHandler(name, [weakSelf, name](const nlohmann::json& body) {
      if (auto self = std::static_pointer_cast<VNTPromoController>(weakSelf.lock())) {
        self->userContentController_didReceiveScriptMessage(name, body);
      }
    });
  }
  auto& host = rootVC_->view();
  webView_->setFrame(host->bounds());
  // The web view follows the root view's size when that size changes.
  webView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  host->addSubview(webView_);

  // The page is the service's own: the view trusts what the service's
  // other clients trust.
  if (auto ca = VNTPromoConfig::caFile()) webView_->setTrustedAuthorities(originOf(promoURL_), *ca);
  web::WebRequest request;
  request.url = promoURL_;
  // Always the page as the service has it now.
  request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
  webView_->loadRequest(request);
  std::weak_ptr<web::WebView> weakView = webView_;
  // After kLoadTimeout a load that is still running is stopped; a page that finished by then is
  // untouched, and a released web view is skipped.
  loadTimeout_ = Timer(kLoadTimeout, [weakView] {
    auto view = weakView.lock();
    if (view && view->isLoading()) view->stopLoading();
  });
}

void VNTPromoController::handleCloseButton() {
  if (auto presenter = ModalPresenter::shared()) presenter->dismissModalController();
}

void VNTPromoController::userContentController_didReceiveScriptMessage(const std::string& name,
                                                                        const nlohmann::json& body) {
  // A body that is not a string is ignored, for both handlers.
  if (!body.is_string()) return;
  const std::string text = body.get<std::string>();
  auto& application = ui::Application::shared();
  if (name == kStoreHandler) {
    if (!isWebAddress(text)) {
      QLOG_WARN("promotion page asked to open {}; only web addresses are opened", text);
      return;
    }
    // Store links are opened without closing the screen.
    application.openURL(text);
    return;
  }
  // Messages from any other handler name are ignored, and so are callback texts other than the
  // three below.
  if (name != kCallbackHandler) return;
  if (text == "Close") {
    handleCloseButton();
  } else if (text == "LearnMore") {
    std::string url = learnMoreUrl();
    // When the address cannot be opened, the screen stays as it was.
    if (!application.canOpenURL(url)) return;
    application.openURL(url);
    handleCloseButton();
  } else if (text == "NeverShow") {
    auto& defaults = UserDefaults::standardUserDefaults();
    // The flag is keyed by the page address, the key VNTPromoConfig::presentPromoController
    // checks, so only this page is suppressed.
    defaults.setBool(true, promoURL_);
    // Kept in memory for this run either way; the user learns it may come back.
    if (std::string error; !defaults.synchronize(&error)) {
      Utils::alertError("Failed to save settings (the promotion's \"never show again\"): " + error);
    }
    handleCloseButton();
  }
}

}  // namespace quorlane
