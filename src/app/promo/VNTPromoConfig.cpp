/*
 * Keeps this run's promotion settings and decides when the promotion screen goes up. activate
 * resets the state, and kFetchDelay later fetchConfing asks the service; parseReply reads the
 * reply into adEnabled_ and promoURL_. Occasions raise the counter through setShowingCounter. Each
 * rise above 0, and a reply that arrives while the counter is already above 0, calls
 * presentPromoController. That shows the page once per run, unless the user defaults hold true
 * under that page address.
 */
#include "app/promo/VNTPromoConfig.h"

#include <nlohmann/json.hpp>

#include "app/promo/VNTPromoController.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/util/Utils.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/ui/Application.h"

namespace quorlane {

namespace {
constexpr size_t kMaxReplyBytes = 64 * 1024;
}  // namespace

// The instance lives in the globals slot, so every caller shares the same one while the slot holds
// it.
std::shared_ptr<VNTPromoConfig> VNTPromoConfig::sharedInstance() {
  auto& slot = globals().promoConfig;
  if (!slot) slot = create();
  return slot;
}

std::shared_ptr<VNTPromoConfig> VNTPromoConfig::create() {
  std::shared_ptr<VNTPromoConfig> config(new VNTPromoConfig());
  std::weak_ptr<VNTPromoConfig> weak = config;
  // The observer holds the configuration only weakly: the notification center does not keep it
  // alive, and a return to the foreground after it is gone does nothing.
  config->foregroundObserver_ = NotificationCenter::defaultCenter().addObserver(
      ui::Application::WillEnterForegroundNotification, nullptr, [weak](const Notification&) {
        if (auto self = weak.lock()) self->appMovedToForeground();
      });
  return config;
}

void VNTPromoConfig::activate() {
  // Trace: -1; a menu appears and the counter is 0, so nothing happens; the app returns to the
  // foreground and the counter is 1, so a presentation is tried.
  setShowingCounter(-1);
  promoWasShown_ = false;
  adEnabled_ = false;
  promoURL_.reset();
  std::weak_ptr<VNTPromoConfig> weak = weak_from_this();
  fetchTimer_ = Timer(kFetchDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->fetchConfing([weak](std::optional<std::string> error) {
      auto self = weak.lock();
      if (!self) return;
      if (error) {
        QLOG_ERROR("[VNTConfig] Error. {}", *error);
      } else if (self->showingCounter_ > 0) {
        self->presentPromoController();
      }
    });
  });
}

std::string VNTPromoConfig::languageCode() {
  std::string locale = currentLocaleIdentifier(LocaleCategory::Messages);
  // "pt_BR" gives "pt"; a locale without '_' is kept whole, and an empty one falls back to "en".
  std::string language = locale.substr(0, locale.find('_'));
  return language.empty() ? "en" : language;
}

std::string VNTPromoConfig::configUrl() {
  std::string origin = env::text(kOriginVariable, kDefaultOrigin);
  while (origin.ends_with("/")) origin.pop_back();
  // The trailing slashes stripped above let the path join with a single slash; the language is
  // percent-encoded before it goes into the query.
  return origin + "/api/v1/adv?locale=" + Utils::RFC3986EncodeString(languageCode()) + "&app=all&platform=ios";
}

std::optional<std::string> VNTPromoConfig::caFile() {
  auto ca = env::text(kCaFileVariable);
  // An empty variable counts as unset, so the system's authorities are used.
  if (ca && ca->empty()) return std::nullopt;
  return ca;
}

VNTPromoConfig::Reply VNTPromoConfig::parseReply(const HttpResult& result, std::optional<std::string>* error) {
  Reply reply;
  // Every failure sets the reason and returns a default Reply, which enables nothing and has no
  // page address.
  auto fail = [&](std::string why) {
    *error = std::move(why);
    return Reply{};
  };
  if (result.error) return fail(*result.error);
  const auto& response = result.response;
  // Only 200 is taken; any other status, 204 or a redirect included, is a failure.
  if (response.statusCode != 200) return fail("the promotion service answered HTTP " + std::to_string(response.statusCode));
  // The parse runs without exceptions: a malformed body yields a discarded value instead of
  // throwing.
  auto json = nlohmann::json::parse(response.body.begin(), response.body.end(), nullptr, false);
  if (json.is_discarded()) return fail("the promotion reply is no JSON");
  if (!json.is_object() || !json.contains("body") || !json["body"].is_object()) {
    return fail("the promotion reply has no body");
  }
  const auto& body = json["body"];
  // A missing or non-boolean "enabled" leaves the promotion off.
  if (auto enabled = body.find("enabled"); enabled != body.end() && enabled->is_boolean()) {
    reply.enabled = enabled->get<bool>();
  }
  // A page address that is not an absolute http or https address is dropped, which also keeps the
  // promotion from showing.
  if (auto url = body.find("url"); url != body.end() && url->is_string() && VNTPromoController::isWebAddress(url->get<std::string>())) {
    reply.url = url->get<std::string>();
  }
  *error = std::nullopt;
  return reply;
}

void VNTPromoConfig::fetchConfing(Completion completion) {
  HttpRequest request;
  request.url = configUrl();
  if (auto ca = caFile()) request.caFile = *ca;
  // The reply is capped at 64 KiB.
  request.maxResponseBytes = kMaxReplyBytes;
  std::weak_ptr<VNTPromoConfig> weak = weak_from_this();
  // The client answers on the main thread, where the counter and the
  // presentation live too.
  task_ = HttpClient::shared().start(
      std::move(request), HttpCallbacks{{}, [weak, completion = std::move(completion)](HttpResult result) {
                                          auto self = weak.lock();
                                          if (!self) return;
                                          std::optional<std::string> error;
                                          Reply reply = parseReply(result, &error);
                                          // The fields are overwritten on failure too: a failed
                                          // fetch leaves the promotion off and without a page
                                          // until a later fetch succeeds.
                                          self->adEnabled_ = reply.enabled;
                                          self->promoURL_ = reply.url;
                                          if (completion) completion(error);
                                        }});
}

void VNTPromoConfig::setShowingCounter(int64_t counter) {
  showingCounter_ = counter;
  // Only a value above 0 tries a presentation; activate's -1 and the first occasion's 0 never do.
  if (counter > 0) presentPromoController();
}

void VNTPromoConfig::presentPromoController() {
  if (!adEnabled_ || !promoURL_ || promoWasShown_) return;
  // The key is the page address itself, the same key VNTPromoController sets for "NeverShow", so a
  // new page address can show again.
  if (UserDefaults::standardUserDefaults().boolForKey(*promoURL_)) return;
  // Marked at once, so that another occasion before the screen is up shows nothing more.
  promoWasShown_ = true;
  std::string url = *promoURL_;
  // The address is copied into the task, and the presentation runs on a later turn of the main
  // loop rather than inside the caller.
  dispatch::main([url] {
    if (auto presenter = ModalPresenter::shared()) presenter->presentModalController(std::make_shared<VNTPromoController>(url));
  });
}

}  // namespace quorlane
