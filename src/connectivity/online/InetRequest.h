#pragma once
// One HTTP exchange of the online-service client: the request as sent, the
// reply as it arrives, the reader that takes the finished reply and the
// delegate that hears the outcome. A request keeps its delegate alive until
// it has ended.

#include <functional>
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/foundation/http/HttpClient.h"

namespace quorlane {

class InetProvider;
class InetProviderDelegate;

class InetRequest {
 public:
  using Action = void (InetProvider::*)(InetRequest& request);

  Action action() const { return action_; }
  void setAction(Action action) { action_ = action; }
  const std::shared_ptr<InetProviderDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<InetProviderDelegate> delegate) { delegate_ = std::move(delegate); }
  const HttpRequest& urlRequest() const { return urlRequest_; }
  void setUrlRequest(HttpRequest request) { urlRequest_ = std::move(request); }
  const std::shared_ptr<HttpTask>& connection() const { return connection_; }
  void setConnection(std::shared_ptr<HttpTask> connection) { connection_ = std::move(connection); }
  const HttpResponse& response() const { return response_; }
  void setResponse(HttpResponse response) { response_ = std::move(response); }
  // The reply body.
  const Bytes& receivedData() const { return response_.body; }

 private:
  Action action_ = nullptr;
  std::shared_ptr<InetProviderDelegate> delegate_;
  HttpRequest urlRequest_;
  std::shared_ptr<HttpTask> connection_;
  HttpResponse response_;
};

}  // namespace quorlane
