#include "platform/web/WebView.h"

#include <glib.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Touch.h"
#include "platform/web/FileDownload.h"

namespace quorlane::web {
namespace {

// Page-side names of the bindings behind window.webkit.messageHandlers.
constexpr std::string_view kBindingPrefix = "__quorlaneMessage_";
constexpr double kPointsPerInch = 72.0;
// What the waiters of a load hear when it ends without loading.
constexpr const char* kStopped = "the load was stopped";
// What a load waited for ends with when another load takes its place.
constexpr const char* kReplaced = "another page was asked for before it loaded";

std::string base64(const uint8_t* data, size_t size) {
  gchar* text = g_base64_encode(data, size);
  std::string result(text);
  g_free(text);
  return result;
}

std::vector<uint8_t> unbase64(const std::string& text) {
  gsize size = 0;
  guchar* data = g_base64_decode(text.c_str(), &size);
  std::vector<uint8_t> bytes(data, data + size);
  g_free(data);
  return bytes;
}

bool isValidHandlerName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '_') return false;
  }
  return !std::isdigit(static_cast<unsigned char>(name[0]));
}

// Whether the engine loads addresses of this scheme itself. Any other
// (a sign-in's redirect into the program, a mail or telephone link) is the
// program's own to act on: the engine never loads it.
bool engineLoads(const std::string& url) {
  static const std::set<std::string_view> kSchemes = {"http", "https", "data", "about", "blob", "file", "filesystem", "javascript"};
  const char* scheme = g_uri_peek_scheme(url.c_str());
  return !scheme || kSchemes.count(scheme) > 0;
}

// `reference` (a redirect's Location) read against the address it came from.
std::string resolveAddress(const std::string& base, const std::string& reference) {
  GError* error = nullptr;
  gchar* resolved = g_uri_resolve_relative(base.c_str(), reference.c_str(), G_URI_FLAGS_NONE, &error);
  if (!resolved) {
    g_clear_error(&error);
    return reference;
  }
  std::string result(resolved);
  g_free(resolved);
  return result;
}

std::optional<std::string> headerValue(const nlohmann::json& headers, std::string_view name) {
  if (!headers.is_array()) return std::nullopt;
  for (const auto& header : headers) {
    const std::string key = header.value("name", std::string());
    if (g_ascii_strcasecmp(key.c_str(), std::string(name).c_str()) == 0) return header.value("value", std::string());
  }
  return std::nullopt;
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// The media type of a document's answer the engine would save as a file
// instead of showing (it shows no PDF, archive or program), empty when the
// answer names none; nothing when it shows the document: text, pictures,
// sound and video, XML, and an answer that names no type.
std::optional<std::string> downloadedType(const nlohmann::json& headers) {
  const std::string disposition = lowercase(headerValue(headers, "Content-Disposition").value_or(""));
  std::string type = lowercase(headerValue(headers, "Content-Type").value_or(""));
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  if (disposition.starts_with("attachment")) return type;
  if (type.empty()) return std::nullopt;
  static const std::set<std::string, std::less<>> kShown = {
      "application/xhtml+xml", "application/xml", "application/json", "application/javascript",
      "multipart/x-mixed-replace"};
  const bool shown = type.starts_with("text/") || type.starts_with("image/") || type.starts_with("audio/") ||
                     type.starts_with("video/") || type.ends_with("+xml") || kShown.count(type) > 0;
  if (shown) return std::nullopt;
  return type;
}

// The value of `parameter` in a header like Content-Disposition, unquoted;
// empty when it is not there.
std::string headerParameter(const std::string& header, const std::string& parameter) {
  for (size_t at = header.find(';'); at != std::string::npos; at = header.find(';', at)) {
    ++at;
    while (at < header.size() && header[at] == ' ') ++at;
    const size_t equals = header.find('=', at);
    if (equals == std::string::npos) return {};
    std::string name = header.substr(at, equals - at);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    size_t value = equals + 1;
    while (value < header.size() && header[value] == ' ') ++value;
    std::string text;
    size_t end = value;
    if (value < header.size() && header[value] == '"') {
      for (end = value + 1; end < header.size() && header[end] != '"'; ++end) {
        if (header[end] == '\\' && end + 1 < header.size()) ++end;
        text += header[end];
      }
    } else {
      end = header.find(';', value);
      text = header.substr(value, end == std::string::npos ? std::string::npos : end - value);
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    if (g_ascii_strcasecmp(name.c_str(), parameter.c_str()) == 0) return text;
    at = end;
    if (at == std::string::npos) break;
  }
  return {};
}

// The file name a Content-Disposition gives: its UTF-8 "filename*" where
// there is one, else its "filename"; empty for none.
std::string suggestedFileName(const nlohmann::json& headers) {
  const std::string disposition = headerValue(headers, "Content-Disposition").value_or("");
  const std::string extended = headerParameter(disposition, "filename*");
  constexpr std::string_view kUtf8 = "utf-8''";
  if (extended.size() > kUtf8.size() && g_ascii_strncasecmp(extended.c_str(), kUtf8.data(), kUtf8.size()) == 0) {
    gchar* decoded = g_uri_unescape_string(extended.c_str() + kUtf8.size(), nullptr);
    std::string name = decoded && g_utf8_validate(decoded, -1, nullptr) ? decoded : "";
    g_free(decoded);
    if (!name.empty()) return name;
  }
  return headerParameter(disposition, "filename");
}

// The bytes an answer's body has as the engine hands it over: its
// Content-Length, unless it was sent compressed (the engine unpacks it).
std::optional<uint64_t> announcedLength(const nlohmann::json& headers) {
  const std::string encoding = lowercase(headerValue(headers, "Content-Encoding").value_or("identity"));
  const auto length = headerValue(headers, "Content-Length");
  if (encoding != "identity" || !length || length->empty() ||
      length->find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::strtoull(length->c_str(), nullptr, 10);
}

NavigationType navigationTypeOf(const std::string& reason) {
  if (reason == "anchorClick") return NavigationType::LinkClicked;
  if (reason == "formSubmissionGet" || reason == "formSubmissionPost") return NavigationType::FormSubmitted;
  if (reason == "reload") return NavigationType::Reload;
  return NavigationType::Other;
}

WebRequest requestFrom(const nlohmann::json& request) {
  WebRequest result;
  // The engine keeps the fragment apart; a redirect's token may travel in it.
  result.url = request.value("url", std::string()) + request.value("urlFragment", std::string());
  result.method = request.value("method", std::string("GET"));
  if (auto headers = request.find("headers"); headers != request.end() && headers->is_object()) {
    for (auto header = headers->begin(); header != headers->end(); ++header) {
      if (header->is_string()) result.headers[header.key()] = header->get<std::string>();
    }
  }
  // The body comes as base64 entries; older engines sent it as text.
  if (auto entries = request.find("postDataEntries"); entries != request.end() && entries->is_array()) {
    for (const auto& entry : *entries) {
      auto bytes = unbase64(entry.value("bytes", std::string()));
      result.body.insert(result.body.end(), bytes.begin(), bytes.end());
    }
  } else if (auto text = request.find("postData"); text != request.end() && text->is_string()) {
    const auto& body = text->get_ref<const std::string&>();
    result.body.assign(body.begin(), body.end());
  }
  return result;
}

// An address without its query and fragment, for messages: a refused
// address is often a sign-in's answer, whose codes and tokens stay unsaid.
std::string withoutParameters(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// What a failed load means to the person reading the page, for the engine's
// network codes ("net::ERR_INTERNET_DISCONNECTED"). Any other text (the
// engine gone, a refused address) is in words already.
std::string inWords(const std::string& error) {
  constexpr std::string_view kPrefix = "net::ERR_";
  if (!error.starts_with(kPrefix)) return error;
  const std::string_view code = std::string_view(error).substr(kPrefix.size());
  struct Meaning {
    std::string_view code;
    const char* words;
  };
  static constexpr Meaning kMeanings[] = {
      {"INTERNET_DISCONNECTED", "the page needs a network connection, and there is none"},
      {"NETWORK_ACCESS_DENIED", "the page needs a network connection, and there is none"},
      {"ADDRESS_UNREACHABLE", "the server cannot be reached from this network"},
      {"NETWORK_CHANGED", "the network connection changed while the page was loading"},
      {"NAME_NOT_RESOLVED", "no server of that name was found; check the address and the network connection"},
      {"NAME_RESOLUTION_FAILED", "no server of that name was found; check the address and the network connection"},
      {"CONNECTION_REFUSED", "the server refused the connection"},
      {"CONNECTION_TIMED_OUT", "the server did not answer in time"},
      {"TIMED_OUT", "the server did not answer in time"},
      {"CONNECTION_FAILED", "the server cannot be reached"},
      {"CONNECTION_RESET", "the connection to the server was lost"},
      {"CONNECTION_CLOSED", "the connection to the server was lost"},
      {"CONNECTION_ABORTED", "the connection to the server was lost"},
      {"EMPTY_RESPONSE", "the server sent nothing back"},
      {"INVALID_RESPONSE", "the server's answer cannot be read"},
      {"HTTP_RESPONSE_CODE_FAILURE", "the server has no page at this address"},
      {"TOO_MANY_REDIRECTS", "the server sends the page on to other addresses without end"},
      {"PROXY_CONNECTION_FAILED", "the proxy server cannot be reached"},
      {"TUNNEL_CONNECTION_FAILED", "the proxy server cannot be reached"},
      {"FILE_NOT_FOUND", "the file does not exist"},
      {"ACCESS_DENIED", "the file cannot be read"},
      {"UNSAFE_PORT", "the address cannot be opened"},
      {"INVALID_URL", "the address cannot be opened"},
      {"UNKNOWN_URL_SCHEME", "the address cannot be opened"},
      {"DISALLOWED_URL_SCHEME", "the address cannot be opened"},
  };
  for (const auto& meaning : kMeanings) {
    if (code == meaning.code) return meaning.words;
  }
  if (code.starts_with("CERT_") || code.starts_with("SSL_") || code.find("_SSL_") != std::string_view::npos) {
    return "a secure connection to the server cannot be made";
  }
  return "the page could not be loaded";
}

}  // namespace

std::string ScriptResult::text() const {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
      return std::to_string(int64_t(number));
    }
    return value.dump();
  }
  if (value.is_null()) return {};
  return value.dump();
}

int64_t ScriptResult::integer() const {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) && std::fabs(number) < 9e18 ? int64_t(number) : 0;
  }
  return 0;
}

WebView::WebView(const ui::Rect& frame) : ui::View(frame), alive_(std::make_shared<bool>(true)) { attach(); }

WebView::~WebView() {
  download_.reset();  // lets go of the engine's stream while the page is there
  *alive_ = false;
  if (browser_ && page_) browser_->closePage(*page_);
}

void WebView::attach() {
  browser_ = Browser::shared(&engineError_);
  if (!browser_) return;
  auto page = browser_->openPage(&engineError_);
  if (!page) return;
  page_ = page;
  std::weak_ptr<bool> alive = alive_;
  browser_->connection().setEventHandler(page_->sessionId, [this, alive](const std::string& method, const nlohmann::json& params) {
    if (auto flag = alive.lock(); flag && *flag) onEvent(method, params);
  });
  browser_->connection().setEventFilter(page_->sessionId, [this, alive](const std::string& method, const nlohmann::json& params) {
    auto flag = alive.lock();
    return flag && *flag && method == "Fetch.requestPaused" && refusedAsInert(params);
  });
  call("Page.enable");
  call("Runtime.enable");  // binding calls arrive only with it
  call("Network.enable");  // how a load moves: it ends once nothing moves within the idle limit
  enableInterception();
  auto tree = call("Page.getFrameTree");
  mainFrameId_ = tree.result["frameTree"]["frame"].value("id", std::string());
  applyViewport();
}

DevToolsReply WebView::call(const std::string& method, nlohmann::json params) {
  if (!page_ || !browser_->alive()) return DevToolsReply{nlohmann::json::object(), "The web engine has stopped"};
  return browser_->connection().call(method, std::move(params), page_->sessionId);
}

void WebView::send(const std::string& method, nlohmann::json params, DevToolsConnection::ReplyHandler handler) {
  if (!page_ || !browser_->alive()) return;
  browser_->connection().send(method, std::move(params), page_->sessionId, std::move(handler));
}

void WebView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  applyViewport();
}

void WebView::applyViewport() {
  const ui::Size size = bounds().size;
  const int width = int(std::lround(size.width));
  const int height = int(std::lround(size.height));
  if (width <= 0 || height <= 0 || (viewport_.width == width && viewport_.height == height)) return;
  viewport_ = {double(width), double(height)};
  // Not waited for: while a navigation to another process waits for our
  // answer to its paused request, the engine holds this reply back too.
  send("Emulation.setDeviceMetricsOverride",
       {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

void WebView::loadRequest(const WebRequest& request) {
  navigate(request.url, NavigationType::Other);
  // Method, headers and body are put on the request when the engine sends it.
  ownRequest_ = request;
}

void WebView::loadURL(const std::string& url) {
  WebRequest request;
  request.url = url;
  loadRequest(request);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  if (baseURL.empty() || baseURL.starts_with("about:")) {
    navigate("data:text/html;charset=utf-8;base64," + base64(reinterpret_cast<const uint8_t*>(html.data()), html.size()),
             NavigationType::Other);
    return;
  }
  // The engine asks for the base address; the text is served as its answer.
  pendingDocuments_[baseURL] = html;
  navigate(baseURL, NavigationType::Other);
}

void WebView::navigate(const std::string& url, NavigationType) {
  if (!page_) {
    navigationFailed(engineError_.empty() ? "The web engine is not available" : engineError_);
    return;
  }
  if (!engineLoads(url)) {
    // Asked from the run loop, as for every other navigation.
    std::weak_ptr<bool> alive = alive_;
    RunLoop::main().post([this, alive, url] {
      if (auto flag = alive.lock(); flag && *flag) offerForeignAddress(url, NavigationType::Other, true);
    });
    return;
  }
  loadReplaced();
  ownNavigation_ = url;
  ownRequest_.reset();
  ownFailureReported_ = false;
  loadingUrl_ = url;
  ++navigationsInFlight_;
  watchLoad();
  std::weak_ptr<bool> alive = alive_;
  send("Page.navigate", {{"url", url}}, [this, alive, url](const DevToolsReply& reply) {
    auto flag = alive.lock();
    if (!flag || !*flag) return;
    --navigationsInFlight_;
    // A load given up on for its silence was told of then.
    if (timedOut_) return;
    std::string error = reply.error.value_or(reply.result.value("errorText", std::string()));
    // A navigation the delegate refused or a newer load replaced is no
    // failure. A move within the document, or a refused load, leaves nothing
    // under way.
    if (error.empty() || error == "net::ERR_ABORTED") {
      if (isLoading()) return;
      if (error.empty()) {
        loadSettled(std::nullopt);
      } else {
        refusedLoadSettled();
      }
      return;
    }
    ownFailureReported_ = true;
    navigationFailed(withoutParameters(url) + ": " + inWords(error), error);
  });
}

void WebView::followLink(const std::string& url) {
  if (!engineLoads(url)) {
    offerForeignAddress(url, NavigationType::LinkClicked, true);
    return;
  }
  // Not marked as our own: its request reaches the delegate as a link.
  send("Page.navigate", {{"url", url}});
}

void WebView::setInert(bool inert) {
  inert_ = inert;
  call("Emulation.setScriptExecutionDisabled", {{"value", inert}});
  enableInterception();
}

void WebView::loadReplaced() {
  download_.reset();
  timedOut_ = false;
  loadSettled(kReplaced);
}

void WebView::watchLoad() {
  lastProgress_ = Clock::current().now();
  if (loadWatch_.running()) return;
  std::weak_ptr<bool> alive = alive_;
  loadWatch_.start(
      defaultIdleLimit(), [this] { return lastProgress_; },
      [this, alive] {
        auto flag = alive.lock();
        if (flag && *flag && isLoading() && !timedOut_) loadTimedOut();
      });
}

void WebView::loadTimedOut() {
  download_.reset();
  timedOut_ = true;
  send("Page.stopLoading");
  const std::string error = withoutParameters(loadingUrl_) + ": " + inWords("net::ERR_TIMED_OUT");
  reportStart();
  loading_ = false;
  startReported_ = false;
  QLOG_WARN("web page failed: {} (nothing moved for the idle limit)", error);
  std::weak_ptr<bool> alive = alive_;
  if (auto delegate = liveDelegate()) delegate->webView_didFailLoadWithError(*this, error);
  // Whatever the engine answers the stopped navigation later, this load has
  // ended.
  if (auto flag = alive.lock(); flag && *flag) loadSettled(error);
}

void WebView::reportStart() {
  loading_ = true;
  watchLoad();
  if (startReported_) return;
  startReported_ = true;
  if (auto delegate = liveDelegate()) delegate->webViewDidStartLoad(*this);
}

void WebView::navigationFailed(const std::string& error, const std::string& engineCode) {
  reportStart();  // every failure ends a load the delegate saw start
  loading_ = false;
  startReported_ = false;
  if (engineCode.empty()) {
    QLOG_WARN("web page failed: {}", error);
  } else {
    QLOG_WARN("web page failed: {} ({})", error, engineCode);
  }
  std::weak_ptr<bool> alive = alive_;
  if (auto delegate = liveDelegate()) delegate->webView_didFailLoadWithError(*this, error);
  if (auto flag = alive.lock(); flag && *flag && !isLoading()) loadSettled(error);
}

void WebView::whenLoaded(LoadWaiter then) {
  if (isLoading()) {
    loadWaiters_.push_back(std::move(then));
    return;
  }
  then(*this, std::nullopt);
}

void WebView::refusedLoadSettled() {
  loadSettled(documentLoaded_ ? std::nullopt : std::optional<std::string>(kStopped));
}

void WebView::loadSettled(const std::optional<std::string>& error) {
  auto waiters = std::exchange(loadWaiters_, {});
  std::weak_ptr<bool> alive = alive_;
  for (auto& waiter : waiters) {
    waiter(*this, error);
    if (auto flag = alive.lock(); !flag || !*flag) return;  // a waiter let the view go
  }
}

void WebView::offerForeignAddress(const std::string& url, NavigationType type, bool isMainFrame,
                                  const std::string& method, bool redirect) {
  WebRequest request;
  request.url = url;
  request.method = method;
  request.isMainFrame = isMainFrame;
  bool allowed = true;
  if (auto delegate = liveDelegate()) allowed = delegate->webView_shouldStartLoadWithRequest(*this, request, type);
  if (allowed) {
    navigationFailed(withoutParameters(url) + ": the address cannot be opened here");
  } else if (redirect && startReported_ && isMainFrame) {
    // A redirect refused in the middle of a load ends that load.
    navigationFailed(withoutParameters(url) + ": the load was stopped");
  }
}

void WebView::onEvent(const std::string& method, const nlohmann::json& params) {
  // Any word from the engine about the page or its requests is progress.
  lastProgress_ = Clock::current().now();
  if (method.starts_with("Network.")) return;
  if (method == "Fetch.requestPaused") {
    onRequestPaused(params);
  } else if (method == "Page.frameRequestedNavigation") {
    // The page asked for an address (a script, a link, a form): one the
    // engine loads pauses in the fetch stage; any other ends here.
    const std::string url = params.value("url", std::string());
    if (engineLoads(url)) {
      // A link or form followed while a page loads takes its place: what
      // waited for that page gets nothing later.
      if (params.value("frameId", std::string()) == mainFrameId_) loadReplaced();
      return;
    }
    const std::string reason = params.value("reason", std::string());
    offerForeignAddress(url, navigationTypeOf(reason), params.value("frameId", std::string()) == mainFrameId_,
                        reason == "formSubmissionPost" ? "POST" : "GET");
  } else if (method == "Page.frameStartedLoading") {
    // The delegate hears of the load once a request of it was allowed or a
    // document of it shows: a refused navigation never started.
    if (params.value("frameId", std::string()) != mainFrameId_) return;
    loading_ = true;
  } else if (method == "Page.frameStoppedLoading") {
    if (params.value("frameId", std::string()) != mainFrameId_ || startReported_) return;
    loading_ = false;
    // A load the delegate refused, which never started.
    if (!isLoading()) refusedLoadSettled();
  } else if (method == "Page.frameNavigated") {
    const auto& frame = params["frame"];
    if (frame.value("id", std::string()) != mainFrameId_) return;
    showingErrorPage_ = frame.contains("unreachableUrl");
    documentLoaded_ = false;
    ownReload_.clear();
    if (!showingErrorPage_) reportStart();
    // A page that failed on its own (a followed link); our loads report
    // their failure with the navigation's answer, which may come first.
    const bool reported = std::exchange(ownFailureReported_, false);
    if (showingErrorPage_ && navigationsInFlight_ == 0 && !reported) {
      navigationFailed(withoutParameters(frame.value("unreachableUrl", std::string())) +
                       ": the page could not be loaded");
    }
  } else if (method == "Page.loadEventFired") {
    // A page given up on for its silence fires its load once stopped: it
    // did not load.
    if (showingErrorPage_ || timedOut_) return;
    reportStart();
    loading_ = false;
    startReported_ = false;
    documentLoaded_ = true;
    // Asked without waiting: a page that moves on as it loads holds its
    // answers back until we let its next request go.
    std::weak_ptr<bool> alive = alive_;
    send("Runtime.evaluate", {{"expression", "document.title"}, {"returnByValue", true}},
         [this, alive](const DevToolsReply& reply) {
           auto flag = alive.lock();
           if (!flag || !*flag || !reply.ok()) return;
           title_ = reply.result["result"].value("value", nlohmann::json()).is_string()
                        ? reply.result["result"]["value"].get<std::string>()
                        : std::string();
         });
    refreshDisplay();
    if (auto delegate = liveDelegate()) delegate->webViewDidFinishLoad(*this);
    // A newer load of ours still on its way is the one waited for.
    if (auto flag = alive.lock(); flag && *flag && !isLoading()) loadSettled(std::nullopt);
  } else if (method == "Runtime.bindingCalled") {
    std::string name = params.value("name", std::string());
    if (!name.starts_with(kBindingPrefix)) return;
    auto handler = messageHandlers_.find(name.substr(kBindingPrefix.size()));
    if (handler == messageHandlers_.end()) return;
    nlohmann::json body = nlohmann::json::parse(params.value("payload", std::string()), nullptr, false);
    if (body.is_discarded()) body = nullptr;
    MessageHandler callback = handler->second;
    callback(body);
  } else if (method == "Page.windowOpen") {
    // The engine makes no page for it. A window the user asked for by a
    // click opens here instead, as the link it is; any other stays unopened.
    if (inert_ || !params.value("userGesture", false)) return;
    followLink(params.value("url", std::string()));
  } else if (method == "Page.javascriptDialogOpening") {
    // Nobody can answer a page's dialog here; it must not stop the page.
    send("Page.handleJavaScriptDialog", {{"accept", true}});
  }
}

void WebView::setTrustedAuthorities(const std::string& origin, const std::filesystem::path& caFile) {
  trustedOrigin_ = origin;
  trustedCaFile_ = caFile;
  enableInterception();
}

void WebView::enableInterception() {
  // Documents of any frame pause for the delegate's decision before they are
  // sent, and again when their answer comes, so that a redirect to an address
  // the engine cannot load reaches the delegate instead of the engine. Every
  // request to a trusted origin pauses to be fetched here; in an inert view
  // every request of any kind pauses, to be refused unless it is our own.
  auto patterns = nlohmann::json::array();
  for (const char* stage : {"Request", "Response"}) {
    patterns.push_back({{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", stage}});
  }
  if (inert_) {
    patterns.push_back({{"urlPattern", "*"}, {"requestStage", "Request"}});
  } else if (!trustedOrigin_.empty()) {
    patterns.push_back({{"urlPattern", trustedOrigin_ + "/*"}, {"requestStage", "Request"}});
  }
  call("Fetch.enable", {{"patterns", patterns}});
}

bool WebView::isTrusted(const std::string& url) const {
  return !trustedOrigin_.empty() && (url == trustedOrigin_ || url.starts_with(trustedOrigin_ + "/"));
}

void WebView::fetchForPage(const std::string& requestId, const WebRequest& request) {
  HttpRequest http;
  http.method = request.method;
  http.url = request.url;
  http.caFile = trustedCaFile_;
  http.body = request.body;
  for (const auto& [name, value] : request.headers) {
    // The body goes to the page as it arrives: nothing compressed.
    if (lowercase(name) != "accept-encoding") http.headers.emplace_back(name, value);
  }
  std::weak_ptr<bool> alive = alive_;
  HttpClient::shared().start(std::move(http), {nullptr, [this, alive, requestId](HttpResult result) {
    if (auto flag = alive.lock(); !flag || !*flag) return;
    if (result.error) {
      QLOG_WARN("web view: {}", *result.error);
      send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Failed"}});
      return;
    }
    auto headers = nlohmann::json::array();
    for (const auto& [name, value] : result.response.headers) {
      const std::string lower = lowercase(name);
      if (lower == "content-length" || lower == "transfer-encoding") continue;
      headers.push_back({{"name", name}, {"value", value}});
    }
    const auto& body = result.response.body;
    send("Fetch.fulfillRequest", {{"requestId", requestId},
                                  {"responseCode", result.response.statusCode},
                                  {"responseHeaders", headers},
                                  {"body", base64(body.data(), body.size())}});
  }});
}

void WebView::onRequestPaused(const nlohmann::json& params) {
  if (params.contains("responseStatusCode") || params.contains("responseErrorReason")) {
    onResponsePaused(params);
    return;
  }
  const std::string requestId = params.value("requestId", std::string());
  WebRequest request = requestFrom(params.value("request", nlohmann::json::object()));
  if (params.value("resourceType", std::string()) != "Document") {
    // Only the trusted origin's other requests pause.
    fetchForPage(requestId, request);
    return;
  }
  request.isMainFrame = params.value("frameId", std::string()) == mainFrameId_;
  if (request.isMainFrame) ownFailureReported_ = false;  // another document's load
  const bool redirected = params.contains("redirectedRequestId");
  if (request.isMainFrame) loadingUrl_ = request.url;
  NavigationType type = NavigationType::LinkClicked;
  if (request.isMainFrame && request.url == ownNavigation_) {
    type = NavigationType::Other;
    ownNavigation_.clear();
  } else if (request.isMainFrame && !ownReload_.empty() && request.url == ownReload_) {
    // Told apart from a link: a reload that crosses a newly typed address
    // must not move the address back.
    type = NavigationType::Reload;
    ownReload_.clear();
  } else if (request.method == "POST") {
    type = NavigationType::FormSubmitted;
  }
  bool allowed = true;
  if (auto delegate = liveDelegate()) allowed = delegate->webView_shouldStartLoadWithRequest(*this, request, type);
  if (!allowed) {
    send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
    if (redirected && request.isMainFrame && startReported_) {
      navigationFailed(withoutParameters(request.url) + ": the load was stopped");
    }
    return;
  }
  // The delegate hears of the start once the request goes on: the engine
  // answers no call of the page while its navigation waits for us.
  answerPausedRequest(requestId, request, type);
  if (request.isMainFrame) reportStart();
}

bool WebView::refusedAsInert(const nlohmann::json& params) {
  if (!inert_ || params.contains("responseStatusCode") || params.contains("responseErrorReason")) return false;
  const std::string url = requestFrom(params.value("request", nlohmann::json::object())).url;
  const bool own = params.value("resourceType", std::string()) == "Document" &&
                   params.value("frameId", std::string()) == mainFrameId_ && !params.contains("redirectedRequestId") &&
                   (url == ownNavigation_ || pendingDocuments_.count(url) > 0);
  if (own) return false;
  // Aborted, not failed: a refused document leaves the page as it was
  // instead of showing the engine's error page.
  send("Fetch.failRequest", {{"requestId", params.value("requestId", std::string())}, {"errorReason", "Aborted"}});
  return true;
}

void WebView::answerPausedRequest(const std::string& requestId, const WebRequest& request, NavigationType type) {
  auto document = pendingDocuments_.find(request.url);
  if (document != pendingDocuments_.end() && request.isMainFrame) {
    const std::string& html = document->second;
    send("Fetch.fulfillRequest",
         {{"requestId", requestId},
          {"responseCode", 200},
          {"responseHeaders", nlohmann::json::array({{{"name", "Content-Type"}, {"value", "text/html; charset=utf-8"}}})},
          {"body", base64(reinterpret_cast<const uint8_t*>(html.data()), html.size())}});
    pendingDocuments_.erase(document);
    return;
  }
  nlohmann::json overrides = {{"requestId", requestId}};
  if (ownRequest_ && type == NavigationType::Other && ownRequest_->url == request.url) {
    if (ownRequest_->method != "GET") overrides["method"] = ownRequest_->method;
    if (!ownRequest_->body.empty()) overrides["postData"] = base64(ownRequest_->body.data(), ownRequest_->body.size());
    if (!ownRequest_->headers.empty()) {
      auto headers = nlohmann::json::array();
      for (const auto& [name, value] : request.headers) {
        if (!ownRequest_->headers.count(name)) headers.push_back({{"name", name}, {"value", value}});
      }
      for (const auto& [name, value] : ownRequest_->headers) headers.push_back({{"name", name}, {"value", value}});
      overrides["headers"] = headers;
    }
    ownRequest_.reset();
  }
  if (isTrusted(request.url)) {
    WebRequest fetched = request;
    if (overrides.contains("method")) fetched.method = overrides["method"].get<std::string>();
    if (overrides.contains("postData")) fetched.body = unbase64(overrides["postData"].get<std::string>());
    if (overrides.contains("headers")) {
      fetched.headers.clear();
      for (const auto& header : overrides["headers"]) {
        fetched.headers[header["name"].get<std::string>()] = header["value"].get<std::string>();
      }
    }
    fetchForPage(requestId, fetched);
    return;
  }
  send("Fetch.continueRequest", overrides);
}

void WebView::onResponsePaused(const nlohmann::json& params) {
  const std::string requestId = params.value("requestId", std::string());
  const int status = params.value("responseStatusCode", 0);
  const auto headers = params.value("responseHeaders", nlohmann::json::array());
  const auto location = headerValue(headers, "Location");
  const bool isMainFrame = params.value("frameId", std::string()) == mainFrameId_;
  // A file the engine would save instead of showing ends the load at once:
  // it never finishes as a page.
  if (const auto type = downloadedType(headers); isMainFrame && status >= 200 && status < 300 && type) {
    const WebRequest from = requestFrom(params.value("request", nlohmann::json::object()));
    const WebFile file{from.url, *type, suggestedFileName(headers), {}};
    ownFailureReported_ = true;
    if (auto delegate = liveDelegate(); delegate && delegate->webView_shouldReceiveFile(*this, file)) {
      receiveFile(requestId, file, announcedLength(headers));
      return;
    }
    send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
    navigationFailed(withoutParameters(from.url) + ": the address holds a file (" +
                     (type->empty() ? std::string("a file") : *type) + "), not a page");
    return;
  }
  if (isRedirect(status) && location) {
    const WebRequest from = requestFrom(params.value("request", nlohmann::json::object()));
    const std::string target = resolveAddress(from.url, *location);
    // A redirect the engine would follow pauses again as a request of its own.
    if (!engineLoads(target)) {
      send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
      const bool keepsMethod = status == 307 || status == 308;
      offerForeignAddress(target, NavigationType::Other, params.value("frameId", std::string()) == mainFrameId_,
                          keepsMethod ? from.method : "GET", true);
      return;
    }
  }
  send("Fetch.continueResponse", {{"requestId", requestId}});
}

void WebView::receiveFile(const std::string& requestId, WebFile file, std::optional<uint64_t> length) {
  reportStart();
  download_ = std::make_unique<FileDownload>(
      requestId, length,
      [this](const std::string& method, nlohmann::json params, DevToolsConnection::ReplyHandler handler) {
        send(method, std::move(params), std::move(handler));
      },
      // A piece of the file is progress of the load, as any word of the engine is.
      [this] { lastProgress_ = Clock::current().now(); },
      [this, file](const std::optional<std::string>& error) mutable {
        // Kept until this call ends: the file goes with it.
        std::unique_ptr<FileDownload> finished = std::move(download_);
        if (error) {
          navigationFailed(withoutParameters(file.url) + ": the file could not be received: " + *error);
          return;
        }
        QLOG_INFO("web view received {} ({})", withoutParameters(file.url), file.mediaType);
        loading_ = false;
        startReported_ = false;
        file.path = finished->path();
        if (auto delegate = liveDelegate()) delegate->webView_didReceiveFile(*this, file);
      });
  download_->start();
}

void WebView::stopLoading() {
  download_.reset();
  loadWatch_.stop();
  call("Page.stopLoading");
  loading_ = false;
  startReported_ = false;
  loadSettled(kStopped);
}

namespace {
// The history entry `step` away from the current one, if there is one. The
// blank page a new view starts on is no page to go back to.
const nlohmann::json* historyEntry(const DevToolsReply& history, int step) {
  if (!history.ok()) return nullptr;
  const int64_t index = history.result.value("currentIndex", int64_t(-1)) + step;
  const auto entries = history.result.find("entries");
  if (entries == history.result.end() || !entries->is_array()) return nullptr;
  if (index < 0 || index >= int64_t(entries->size())) return nullptr;
  const nlohmann::json& entry = (*entries)[size_t(index)];
  if (index == 0 && step != 0 && entry.value("url", std::string()) == "about:blank") return nullptr;
  return &entry;
}
}  // namespace

void WebView::reload() {
  loadReplaced();
  const DevToolsReply history = call("Page.getNavigationHistory");
  const nlohmann::json* current = historyEntry(history, 0);
  ownReload_ = current ? current->value("url", std::string()) : std::string();
  send("Page.reload");
}

void WebView::goBack() { goToEntry(-1); }

void WebView::goForward() { goToEntry(1); }

void WebView::goToEntry(int step) {
  const DevToolsReply history = call("Page.getNavigationHistory");
  if (const nlohmann::json* entry = historyEntry(history, step)) {
    loadReplaced();
    send("Page.navigateToHistoryEntry", {{"entryId", entry->value("id", int64_t(0))}});
  }
}

bool WebView::canGoBack() { return historyEntry(call("Page.getNavigationHistory"), -1) != nullptr; }

bool WebView::canGoForward() { return historyEntry(call("Page.getNavigationHistory"), 1) != nullptr; }

std::string WebView::url() { return evaluateScript("document.URL").text(); }

std::string WebView::title() { return evaluateScript("document.title").text(); }

ScriptResult WebView::evaluateScript(const std::string& script) {
  auto reply = call("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}, {"awaitPromise", false}});
  ScriptResult result;
  if (!reply.ok()) {
    result.error = reply.error;
    return result;
  }
  if (auto exception = reply.result.find("exceptionDetails"); exception != reply.result.end()) {
    result.error = (*exception)["exception"].value("description", exception->value("text", std::string("script error")));
    return result;
  }
  result.value = reply.result["result"].value("value", nlohmann::json());
  return result;
}

void WebView::addScriptMessageHandler(const std::string& name, MessageHandler handler) {
  if (!isValidHandlerName(name)) {
    QLOG_WARN("refusing the message handler name {}", name);
    return;
  }
  const bool known = messageHandlers_.count(name) > 0;
  messageHandlers_[name] = std::move(handler);
  if (!known) installHandlerScript(name);
}

void WebView::installHandlerScript(const std::string& name) {
  const std::string binding = std::string(kBindingPrefix) + name;
  call("Runtime.addBinding", {{"name", binding}});
  // The page posts any JSON value; the binding carries it as text.
  const std::string script =
      "(function(){window.webkit=window.webkit||{};window.webkit.messageHandlers=window.webkit.messageHandlers||{};"
      "window.webkit.messageHandlers['" + name + "']={postMessage:function(body){" + binding +
      "(JSON.stringify(body===undefined?null:body));}};})();";
  auto added = call("Page.addScriptToEvaluateOnNewDocument", {{"source", script}});
  handlerScripts_[name] = added.result.value("identifier", std::string());
  evaluateScript(script);
}

void WebView::removeScriptMessageHandler(const std::string& name) {
  if (!messageHandlers_.erase(name)) return;
  call("Runtime.removeBinding", {{"name", std::string(kBindingPrefix) + name}});
  call("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", handlerScripts_[name]}});
  handlerScripts_.erase(name);
  evaluateScript("if(window.webkit&&window.webkit.messageHandlers){delete window.webkit.messageHandlers['" + name + "'];}");
}

gfx::Image WebView::snapshot() {
  auto reply = call("Page.captureScreenshot", {{"format", "png"}});
  if (!reply.ok()) {
    QLOG_WARN("no page image: {}", *reply.error);
    return {};
  }
  return gfx::ImageDecoder::decode(unbase64(reply.result.value("data", std::string())));
}

std::vector<uint8_t> WebView::printToPDF(const PdfPrintOptions& options, std::string* error) {
  auto inches = [](double points) { return points / kPointsPerInch; };
  auto reply = call("Page.printToPDF", {{"paperWidth", inches(options.paperWidth)},
                                        {"paperHeight", inches(options.paperHeight)},
                                        {"marginTop", inches(options.insetTop)},
                                        {"marginLeft", inches(options.insetLeft)},
                                        {"marginBottom", inches(options.insetBottom)},
                                        {"marginRight", inches(options.insetRight)},
                                        {"printBackground", true},
                                        {"preferCSSPageSize", false}});
  if (!reply.ok()) {
    if (error) *error = *reply.error;
    return {};
  }
  auto bytes = unbase64(reply.result.value("data", std::string()));
  if (bytes.empty() && error) *error = "The page gave no PDF";
  return bytes;
}

void WebView::refreshDisplay() {
  if (viewport_.width <= 0) return;
  // Not waited for, as the page may be on its way to another address.
  std::weak_ptr<bool> alive = alive_;
  send("Page.captureScreenshot", {{"format", "png"}}, [this, alive](const DevToolsReply& reply) {
    auto flag = alive.lock();
    if (!flag || !*flag || !reply.ok()) return;
    displayImage_ = gfx::ImageDecoder::decode(unbase64(reply.result.value("data", std::string())));
    setNeedsDisplay();
  });
}

void WebView::draw(ui::Painter& painter, const ui::Rect& rect) {
  ui::View::draw(painter, rect);
  if (displayImage_.isNull()) return;
  painter.drawImage(ui::Image(displayImage_, 1.0), bounds());
}

void WebView::touchesEnded(const ui::Touch& touch) {
  const ui::Point at = touch.locationInView(this);
  nlohmann::json press = {{"type", "mousePressed"}, {"x", at.x}, {"y", at.y}, {"button", "left"}, {"clickCount", 1}};
  nlohmann::json release = press;
  release["type"] = "mouseReleased";
  send("Input.dispatchMouseEvent", press);
  std::weak_ptr<bool> alive = alive_;
  send("Input.dispatchMouseEvent", release, [this, alive](const DevToolsReply&) {
    if (auto flag = alive.lock(); flag && *flag) refreshDisplay();
  });
}

}  // namespace quorlane::web
