#include "connectivity/online/InetProvider.h"

#include <algorithm>
#include <chrono>

#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/util/StringUtils.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

namespace quorlane {

namespace {

constexpr const char* kShortVersion = "1.0";
constexpr const char* kCrLf = "\r\n";
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr const char* kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr auto kSyncTimeout = std::chrono::seconds(10);

bool hasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return caseInsensitiveEquals(header.first, name); });
}

Bytes utf8(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

std::string InetProvider::userAgent() { return std::string("QF4iPhone ") + kShortVersion; }

HttpRequest InetProvider::requestWithUrl(const std::string& url, const HttpHeaders& headers,
                                         std::optional<Bytes> body) {
  HttpRequest request;
  request.url = url;
  if (!hasHeader(headers, "User-Agent")) request.headers.emplace_back("User-Agent", userAgent());
  request.headers.insert(request.headers.end(), headers.begin(), headers.end());
  request.method = body ? "POST" : "GET";
  if (body) request.body = std::move(*body);
  return request;
}

HttpRequest InetProvider::pageUpload(HttpRequest request) {
  request.ownConnection = true;
  request.responseLimit = HttpRequest::kNoResponseLimit;
  return request;
}

std::string InetProvider::soapEnvelope(const std::string& action, const std::string& param) {
  std::string text = kXmlDeclaration;
  text += kCrLf;
  text += std::string("<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"") +
          "  xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"" + "  xmlns:soap=\"" + kSoapNamespace + "\">" + kCrLf;
  text += std::string("<soap:Body>") + kCrLf;
  text += "<" + action + " xmlns=\"" + kServiceNamespace + "\" >" + kCrLf;
  text += std::string("<Param>") + kCrLf;
  text += param + "</Param>" + kCrLf;
  text += "</" + action + ">" + kCrLf;
  text += std::string("</soap:Body>") + kCrLf;
  text += "</soap:Envelope>";
  return text;
}

void InetProvider::startWithUrlRequest(HttpRequest request, InetRequest::Action action, Delegate delegate) {
  if (!hasHeader(request.headers, "User-Agent")) request.headers.emplace_back("User-Agent", userAgent());
  auto live = std::make_shared<InetRequest>();
  live->setAction(action);
  live->setDelegate(std::move(delegate));
  live->setUrlRequest(request);
  liveRequests_.push_back(live);
  std::weak_ptr<InetProvider> weakSelf = weak_from_this();
  std::weak_ptr<InetRequest> weakRequest = live;
  live->setConnection(HttpClient::shared().start(std::move(request), {nullptr, [weakSelf, weakRequest](HttpResult result) {
                                                   auto self = weakSelf.lock();
                                                   auto request = weakRequest.lock();
                                                   if (self && request) self->finishRequest(request, std::move(result));
                                                 }}));
}

void InetProvider::finishRequest(const std::shared_ptr<InetRequest>& request, HttpResult result) {
  if (result.error) {
    QLOG_ERROR("inet request error: {}", *result.error);
    auto delegate = request->delegate();
    removeRequest(request.get());
    reportError(*result.error, delegate, InetFailure::Transport);
    return;
  }
  request->setResponse(std::move(result.response));
  // The reader runs before the request leaves the list, as the delegate may
  // start the next request from its callback.
  (this->*(request->action()))(*request);
  removeRequest(request.get());
}

void InetProvider::removeRequest(const InetRequest* request) {
  std::erase_if(liveRequests_, [request](const auto& live) { return live.get() == request; });
}

void InetProvider::startRequest(const std::string& url, const HttpHeaders& headers, std::optional<Bytes> body,
                                InetRequest::Action action, Delegate delegate) {
  startWithUrlRequest(requestWithUrl(url, headers, std::move(body)), action, std::move(delegate));
}

void InetProvider::startRequest(const std::string& url, Delegate delegate, InetRequest::Action successAction,
                                const Parameters& params, const HttpHeaders& headers, bool usePost,
                                const std::filesystem::path& caFile) {
  std::string form = formText(params);
  HttpRequest request;
  request.caFile = caFile;
  request.headers.emplace_back("User-Agent", userAgent());
  request.headers.insert(request.headers.end(), headers.begin(), headers.end());
  if (usePost) {
    request.method = "POST";
    request.url = url;
    request.body = utf8(form);
  } else {
    request.method = "GET";
    request.url = url + "?" + form;
  }
  startWithUrlRequest(std::move(request), successAction, std::move(delegate));
}

std::string InetProvider::formText(const Parameters& params) {
  std::string form;
  for (const auto& [key, value] : params) {
    if (!form.empty()) form += "&";
    form += key + "=" + Utils::RFC3986EncodeString(value);
  }
  return form;
}

void InetProvider::startSoapRequest(const std::string& action, const XmlElement& data, InetRequest::Action end,
                                    Delegate delegate) {
  HttpRequest request;
  request.method = "POST";
  request.url = OnlineServiceEndpoints::serviceUrl();
  request.headers = {{"User-Agent", userAgent()}, {"Content-Type", "text/xml"}};
  request.body = utf8(soapEnvelope(action, data.outerXml()));
  startWithUrlRequest(std::move(request), end, std::move(delegate));
}

std::shared_ptr<XmlElement> InetProvider::soapSyncRequest(const std::string& action, const std::string& data,
                                                          const std::string& serviceUrl) {
  std::string body = std::string(kXmlDeclaration) + "<soap:Envelope xmlns:soap=\"" + kSoapNamespace + "\">" +
                     "<soap:Body>" + kCrLf + "<" + action + " xmlns=\"" + kServiceNamespace + "\">" + "<Param>" +
                     data + "</Param>" + "</" + action + ">" + kCrLf + "</soap:Body>" + "</soap:Envelope>";
  HttpRequest request = requestWithUrl(serviceUrl, {{"Content-Type", "text/xml"}}, utf8(body));
  request.idleLimit = kSyncTimeout;
  std::optional<HttpResult> result;
  auto task = HttpClient::shared().start(std::move(request), {nullptr, [&result](HttpResult r) { result = std::move(r); }});
  if (!RunLoop::main().runUntil([&result] { return result.has_value(); }, kSyncTimeout)) {
    task->cancel();
    result = HttpResult{"The request timed out.", {}};
  }
  if (result->error) {
    Utils::alertError(*result->error);
    return nullptr;
  }
  auto root = XmlElement::elementWithData(result->response.body);
  if (!root) {
    Utils::alertError("Invalid XML in response");
    return nullptr;
  }
  std::shared_ptr<XmlElement> response = root->getChild("soap:Body");
  for (const char* name : {"GetServerConfigResponse", "GetServerConfigResult", "response"}) {
    if (response) response = response->getChild(name);
  }
  auto success = response ? response->getAttribute("success") : std::nullopt;
  if (!success) {
    Utils::alertError("Invalid XML in response");
    return nullptr;
  }
  if (!boolValue(*success)) {
    Utils::alertError("Service reported error");
    return nullptr;
  }
  return root;
}

std::shared_ptr<XmlElement> InetProvider::getResponseRoot(const Bytes& reply) {
  return findNodeOrChild("response", XmlElement::elementWithData(reply));
}

std::shared_ptr<XmlElement> InetProvider::findNodeOrChild(const std::string& name,
                                                          const std::shared_ptr<XmlElement>& node) {
  if (!node) return nullptr;
  if (node->name() == name) return node;
  for (const auto& child : node->children()) {
    if (auto found = findNodeOrChild(name, child)) return found;
  }
  return nullptr;
}

bool InetProvider::responseIsSuccess(const std::shared_ptr<XmlElement>& response, const Delegate& delegate) {
  if (!response) {
    reportError("Invalid response from service", delegate);
    return false;
  }
  if (boolValue(response->getAttribute("success").value_or(""))) return true;
  auto message = response->getChild("message");
  reportError(message ? message->innerText() : std::string("Service reported error"), delegate,
              InetFailure::Refused);
  return false;
}

std::shared_ptr<XmlElement> InetProvider::successfulResponse(InetRequest& request) {
  auto response = getResponseRoot(request.receivedData());
  return responseIsSuccess(response, request.delegate()) ? response : nullptr;
}

void InetProvider::reportError(const std::string& message, const Delegate& delegate, InetFailure kind) {
  QLOG_ERROR("inetProvider error: {}", message);
  if (delegate && delegate->handlesInetProviderErrors()) {
    delegate->inetProvider_Failed(message, kind);
    return;
  }
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  Utils::alertError(message);
}

bool InetProvider::holdsWholeUpload(const InetProviderDelegate* owner) const {
  return std::any_of(liveRequests_.begin(), liveRequests_.end(), [owner](const auto& request) {
    return request->delegate().get() == owner && request->connection() && request->connection()->requestAcknowledged();
  });
}

void InetProvider::stop(const InetProviderDelegate* owner) {
  std::vector<std::shared_ptr<InetRequest>> kept;
  for (auto& request : liveRequests_) {
    if (request->delegate().get() == owner) {
      if (request->connection()) request->connection()->cancel();
    } else {
      kept.push_back(request);
    }
  }
  liveRequests_ = std::move(kept);
}

}  // namespace quorlane
