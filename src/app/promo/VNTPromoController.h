#pragma once
// The promotion screen: the promotion page in a web view under a bar with
// Cancel. The page's script talks to the screen through two message
// handlers: "callbackHandler" closes it, opens the other product's site or
// suppresses this page address for good; "iTunesHandler" opens a web link.

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace quorlane {

namespace web {
class WebView;
}

class VNTPromoController : public ui::NavigationController {
 public:
  // Where "LearnMore" leads: the other product's web site.
  static constexpr const char* kLearnMoreVariable = "QUORLANE_PROMO_LEARN_MORE";
  static constexpr const char* kDefaultLearnMoreUrl = "https://www.larkspan.com";
  static constexpr const char* kCallbackHandler = "callbackHandler";
  static constexpr const char* kStoreHandler = "iTunesHandler";
  static constexpr std::chrono::seconds kLoadTimeout{20};

  explicit VNTPromoController(std::string promoURL);

  const std::string& promoURL() const { return promoURL_; }
  const std::shared_ptr<ui::ViewController>& rootVC() const { return rootVC_; }
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }

  void loadView() override;
  void viewDidLoad() override;
  void prepareNavBar();
  void prepareWebView();
  void handleCloseButton();
  // A message the page posted through one of the two handlers.
  void userContentController_didReceiveScriptMessage(const std::string& name, const nlohmann::json& body);

  static std::string learnMoreUrl();
  // An absolute http or https address: the only links the page may open.
  static bool isWebAddress(const std::string& url);

 private:
  std::string promoURL_;
  std::shared_ptr<ui::ViewController> rootVC_;
  std::shared_ptr<web::WebView> webView_;
  Timer loadTimeout_;
};

}  // namespace quorlane
