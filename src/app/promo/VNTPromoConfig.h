#pragma once
// Whether the promotion of the maker's other product is shown, and which
// page: fetched from the promotion service at every launch. The menus and
// every return to the foreground count occasions; from the second occasion
// on, the page is presented once per run, unless the user asked never to see
// that page address again. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

class HttpTask;
struct HttpResult;

class VNTPromoConfig : public std::enable_shared_from_this<VNTPromoConfig> {
 public:
  // The service's https origin and the certificate authorities trusted for
  // it (PEM; the system's when unset).
  static constexpr const char* kOriginVariable = "QUORLANE_PROMO_ORIGIN";
  static constexpr const char* kDefaultOrigin = "https://promo.quorlane.com";
  static constexpr const char* kCaFileVariable = "QUORLANE_PROMO_CA";
  // How long after activation the configuration is asked for. The first
  // screen is shown before any timer runs and must not wait for the HTTP
  // library the request opens; a reply came long after that screen anyway.
  static constexpr auto kFetchDelay = std::chrono::milliseconds(100);
  using Completion = std::function<void(std::optional<std::string> error)>;

  // What a reply enables; none (with the reason) when it is not usable.
  struct Reply {
    bool enabled = false;
    std::optional<std::string> url;
  };

  // The running application's instance, made on first use.
  static std::shared_ptr<VNTPromoConfig> sharedInstance();
  static std::shared_ptr<VNTPromoConfig> create();

  // Starts the run: counter -1, nothing enabled or shown, then fetches once
  // the launch's first screen stands (kFetchDelay later).
  void activate();
  void fetchConfing(Completion completion);

  int64_t showingCounter() const { return showingCounter_; }
  // Presents the page when the new value is above 0 and the configuration allows.
  void setShowingCounter(int64_t counter);
  // One more occasion: a menu appeared.
  void incrementShowingCounter() { setShowingCounter(showingCounter_ + 1); }
  void appMovedToForeground() { incrementShowingCounter(); }
  void presentPromoController();

  bool adEnabled() const { return adEnabled_; }
  const std::optional<std::string>& promoURL() const { return promoURL_; }
  bool promoWasShown() const { return promoWasShown_; }

  // The address asked, with the language of the user's locale ("en" without one).
  static std::string configUrl();
  // The authorities every client of the service trusts (a PEM file); none:
  // the system's.
  static std::optional<std::string> caFile();
  static std::string languageCode();
  // Reads a reply; the error text when it enables nothing usable.
  static Reply parseReply(const HttpResult& result, std::optional<std::string>* error);

 private:
  VNTPromoConfig() = default;

  int64_t showingCounter_ = -1;
  bool adEnabled_ = false;
  std::optional<std::string> promoURL_;
  bool promoWasShown_ = false;
  Timer fetchTimer_;
  std::shared_ptr<HttpTask> task_;
  NotificationCenter::Observer foregroundObserver_;
};

}  // namespace quorlane
