#include "platform/kits/google/GoogleService.h"

#include <algorithm>

#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/kits/signin/OAuth.h"

namespace quorlane::kits {

void GoogleTicket::cancel() {
  cancelled_ = true;
  if (call_) call_->cancel();
}

GoogleService::GoogleService()
    : signedOut_(NotificationCenter::defaultCenter().addObserver(GoogleSignIn::kSignedOutNotification, nullptr,
                                                                 [this](const Notification&) {
                                                                   cancelAll();
                                                                   setAuthorizer(std::nullopt);
                                                                 })) {}

std::string GoogleService::apiURL() { return serviceSetting(kApiUrlVariable, kDefaultApiUrl); }

HttpRequest GoogleService::request(const std::string& url) const {
  HttpRequest request;
  request.url = url;
  request.caFile = cloudCaFile();
  if (accessToken_) request.headers.emplace_back("Authorization", "Bearer " + *accessToken_);
  return request;
}

void GoogleService::track(const std::shared_ptr<GoogleTicket>& ticket) {
  std::erase_if(running_, [](const auto& weak) {
    auto live = weak.lock();
    return !live || live->cancelled();
  });
  running_.push_back(ticket);
}

std::shared_ptr<GoogleTicket> GoogleService::executeQuery(const std::string& pathAndQuery, JsonCompletion completion,
                                                          const std::string& itemsKey) {
  auto ticket = std::make_shared<GoogleTicket>();
  track(ticket);
  queryPage(ticket, pathAndQuery, itemsKey, nlohmann::json(), 1, std::move(completion));
  return ticket;
}

void GoogleService::queryPage(const std::shared_ptr<GoogleTicket>& ticket, const std::string& pathAndQuery,
                              const std::string& itemsKey, nlohmann::json joined, int pages,
                              JsonCompletion completion) {
  std::string url = apiURL() + pathAndQuery;
  if (joined.is_object() && joined.contains("nextPageToken") && joined["nextPageToken"].is_string()) {
    url += std::string(url.find('?') == std::string::npos ? "?" : "&") + "pageToken=" +
           formEncode(joined["nextPageToken"].get<std::string>());
  }
  // The call holds its ticket until it answers or is cancelled.
  ticket->call_ = ServiceCall::start(
      request(url), retryEnabled_ ? ServiceCall::kRetries : 0,
      [this, ticket, pathAndQuery, itemsKey, pages, joined = std::move(joined),
       completion = std::move(completion)](ServiceReply reply) mutable {
        if (ticket->cancelled()) return;
        if (reply.error) return completion(nlohmann::json(), reply.error);
        auto page = reply.json();
        if (!page.is_object()) return completion(nlohmann::json(), std::string("The service's reply is not readable."));
        bool following = fetchNextPages_ && !itemsKey.empty();
        if (!joinPage(page, std::move(joined), itemsKey, following, pages)) return completion(page, std::nullopt);
        queryPage(ticket, pathAndQuery, itemsKey, std::move(page), pages + 1, std::move(completion));
      });
}

bool GoogleService::joinPage(nlohmann::json& page, nlohmann::json joined, const std::string& itemsKey, bool following,
                             int pages) {
  if (joined.is_object() && !itemsKey.empty() && page.contains(itemsKey) && page[itemsKey].is_array()) {
    auto& items = joined[itemsKey];
    if (!items.is_array()) items = nlohmann::json::array();
    for (auto& item : page[itemsKey]) items.push_back(std::move(item));
    page[itemsKey] = std::move(items);
  }
  bool more = following && page.contains("nextPageToken") && page["nextPageToken"].is_string();
  if (!more) {
    // Joined pages are one reply; a single page keeps its token.
    if (following) page.erase("nextPageToken");
    return false;
  }
  // A service that always has another page is not followed for ever: the
  // reply keeps its token, so the caller can say the list is cut.
  size_t items = page.contains(itemsKey) && page[itemsKey].is_array() ? page[itemsKey].size() : 0;
  return pages < kMaxPages && items < kMaxItems;
}

std::shared_ptr<GoogleTicket> GoogleService::download(const std::string& url, const std::filesystem::path& destination,
                                                     ServiceCall::Progress progress, DownloadCompletion completion) {
  auto ticket = std::make_shared<GoogleTicket>();
  track(ticket);
  auto fetch = request(url);
  fetch.responseFile = destination;
  ticket->call_ = ServiceCall::start(
      std::move(fetch), retryEnabled_ ? ServiceCall::kRetries : 0,
      [ticket, completion = std::move(completion)](ServiceReply reply) {
        if (ticket->cancelled()) return;
        completion(reply.error);
      },
      std::move(progress));
  return ticket;
}

void GoogleService::cancelAll() {
  for (auto& weak : running_) {
    if (auto ticket = weak.lock()) ticket->cancel();
  }
  running_.clear();
}

}  // namespace quorlane::kits
