#pragma once
// The REST client of the Google services (Drive and Gmail): requests carry
// the signed-in user's token as their authorizer, failed requests are tried
// again when the service allows it, and a listing can be followed over all
// its pages. A sign-out of the account drops the token and ends every
// request under way. Every completion runs on the main thread. Main thread
// only.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/signin/ServiceCall.h"

namespace quorlane::kits {

// One query or fetch, across its retries and pages.
class GoogleTicket {
 public:
  void cancel();
  bool cancelled() const { return cancelled_; }

 private:
  friend class GoogleService;
  std::shared_ptr<ServiceCall> call_;
  bool cancelled_ = false;
};

class GoogleService {
 public:
  static constexpr const char* kApiUrlVariable = "QUORLANE_GOOGLE_API_URL";
  static constexpr const char* kDefaultApiUrl = "https://www.googleapis.com";

  using JsonCompletion = std::function<void(const nlohmann::json& reply, const std::optional<std::string>& error)>;
  using DownloadCompletion = std::function<void(const std::optional<std::string>& error)>;
  // A listing followed over its pages stops after this many pages or items;
  // its reply then keeps "nextPageToken" to say that more were left.
  static constexpr int kMaxPages = 100;
  static constexpr size_t kMaxItems = 10000;

  GoogleService();

  // The address every path is relative to.
  static std::string apiURL();

  // The access token requests are sent with; none after sign-out.
  void setAuthorizer(std::optional<std::string> accessToken) { accessToken_ = std::move(accessToken); }
  bool hasAuthorizer() const { return accessToken_.has_value(); }
  void setRetryEnabled(bool enabled) { retryEnabled_ = enabled; }
  // A listing whose reply carries "nextPageToken" is asked again for the
  // next page, and the pages' `itemsKey` arrays are joined into one reply,
  // up to kMaxPages and kMaxItems.
  void setShouldFetchNextPages(bool enabled) { fetchNextPages_ = enabled; }

  // GET `pathAndQuery` (after apiURL()) answered as JSON. `itemsKey` names the
  // array that further pages add to.
  std::shared_ptr<GoogleTicket> executeQuery(const std::string& pathAndQuery, JsonCompletion completion,
                                             const std::string& itemsKey = {});
  // GET `url` (a media download or an export) into the file `destination`,
  // reporting the bytes as they arrive.
  std::shared_ptr<GoogleTicket> download(const std::string& url, const std::filesystem::path& destination,
                                         ServiceCall::Progress progress, DownloadCompletion completion);
  // Cancels every query and fetch still running.
  void cancelAll();

  // Joins `page` (an object), the `pages`-th of a listing, to the pages
  // before it: `joined`'s `itemsKey` array comes first in `page`. Answers
  // whether the next page is to be asked for; `page` is then the reply so far.
  static bool joinPage(nlohmann::json& page, nlohmann::json joined, const std::string& itemsKey, bool following,
                       int pages);

 private:
  HttpRequest request(const std::string& url) const;
  void queryPage(const std::shared_ptr<GoogleTicket>& ticket, const std::string& pathAndQuery,
                 const std::string& itemsKey, nlohmann::json joined, int pages, JsonCompletion completion);
  void track(const std::shared_ptr<GoogleTicket>& ticket);

  std::optional<std::string> accessToken_;
  bool retryEnabled_ = false;
  bool fetchNextPages_ = false;
  std::vector<std::weak_ptr<GoogleTicket>> running_;
  NotificationCenter::Observer signedOut_;
};

}  // namespace quorlane::kits
