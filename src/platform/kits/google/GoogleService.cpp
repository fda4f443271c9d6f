#include "platform/kits/google/GoogleService.h"

#include <algorithm>

#include "platform/kits/signin/OAuth.h"

namespace quorlane::kits {

void GoogleTicket::cancel() {
  cancelled_ = true;
  if (call_) call_->cancel();
}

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
  queryPage(ticket, pathAndQuery, itemsKey, nlohmann::json(), std::move(completion));
  return ticket;
}

void GoogleService::queryPage(const std::shared_ptr<GoogleTicket>& ticket, const std::string& pathAndQuery,
                              const std::string& itemsKey, nlohmann::json joined, JsonCompletion completion) {
  std::string url = apiURL() + pathAndQuery;
  if (joined.is_object() && joined.contains("nextPageToken") && joined["nextPageToken"].is_string()) {
    url += std::string(url.find('?') == std::string::npos ? "?" : "&") + "pageToken=" +
           formEncode(joined["nextPageToken"].get<std::string>());
  }
  // The call holds its ticket until it answers or is cancelled.
  ticket->call_ = ServiceCall::start(
      request(url), retryEnabled_ ? ServiceCall::kRetries : 0,
      [this, ticket, pathAndQuery, itemsKey, joined = std::move(joined),
       completion = std::move(completion)](ServiceReply reply) mutable {
        if (ticket->cancelled()) return;
        if (reply.error) return completion(nlohmann::json(), reply.error);
        auto page = reply.json();
        if (!page.is_object()) return completion(nlohmann::json(), std::string("The service's reply is not readable."));
        if (joined.is_object() && !itemsKey.empty() && page.contains(itemsKey) && page[itemsKey].is_array()) {
          auto& items = joined[itemsKey];
          if (!items.is_array()) items = nlohmann::json::array();
          for (auto& item : page[itemsKey]) items.push_back(std::move(item));
          page[itemsKey] = std::move(items);
        }
        bool following = fetchNextPages_ && !itemsKey.empty();
        bool more = following && page.contains("nextPageToken") && page["nextPageToken"].is_string();
        if (!more) {
          // Joined pages are one reply; a single page keeps its token.
          if (following) page.erase("nextPageToken");
          return completion(page, std::nullopt);
        }
        queryPage(ticket, pathAndQuery, itemsKey, std::move(page), std::move(completion));
      });
}

std::shared_ptr<GoogleTicket> GoogleService::fetch(const std::string& url, DataCompletion completion) {
  auto ticket = std::make_shared<GoogleTicket>();
  track(ticket);
  ticket->call_ = ServiceCall::start(request(url), retryEnabled_ ? ServiceCall::kRetries : 0,
                                     [ticket, completion = std::move(completion)](ServiceReply reply) {
                                       if (ticket->cancelled()) return;
                                       completion(std::move(reply.body), reply.error);
                                     });
  return ticket;
}

void GoogleService::cancelAll() {
  for (auto& weak : running_) {
    if (auto ticket = weak.lock()) ticket->cancel();
  }
  running_.clear();
}

}  // namespace quorlane::kits
