#pragma once
// A view that shows and runs a web page. The page lives in the web engine
// (Browser); the view holds one engine page of its own size, shows its latest
// image and forwards taps to it. Pages load asynchronously and report to the
// delegate; scripts, images and PDF renderings are answered synchronously.
// Main thread only.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/IdleWatch.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "platform/web/Browser.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebViewDelegate.h"

namespace quorlane::web {

// The outcome of a script: its value (JSON), or the error it raised.
struct ScriptResult {
  nlohmann::json value;
  std::optional<std::string> error;
  bool ok() const { return !error; }
  // The value as text the way pages read it back: strings as they are,
  // numbers and booleans written out, null and undefined empty.
  std::string text() const;
  // The value as an integer (0 for anything that is not a number).
  int64_t integer() const;
};

// Paper and insets of a PDF rendering, in points.
struct PdfPrintOptions {
  double paperWidth = 595;
  double paperHeight = 842;
  double insetTop = 0;
  double insetLeft = 0;
  double insetBottom = 0;
  double insetRight = 0;
};

class FileDownload;

class WebView : public ui::View {
 public:
  using MessageHandler = std::function<void(const nlohmann::json& body)>;

  explicit WebView(const ui::Rect& frame = {});
  ~WebView() override;
  const char* className() const override { return "WebView"; }

  // Null when the engine cannot run; error() says why.
  bool ready() const { return page_.has_value(); }
  const std::string& engineError() const { return engineError_; }

  std::weak_ptr<WebViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Requests to `origin` ("https://host:port") are made by the program's own
  // HTTP client, trusting the authorities in `caFile` (PEM) and only those,
  // and their answers handed to the page: a service whose certificates come
  // from a private authority shows here as it answers the rest of the
  // program. Set before loading.
  void setTrustedAuthorities(const std::string& origin, const std::filesystem::path& caFile);

  // Shows content from outside (a mail, shared text) as a document only: no
  // script of it runs in any frame, nothing is fetched from the network
  // (inline data: stays), and the page never leaves the document the program
  // loaded. The program's own scripts still answer. Set before loading.
  void setInert(bool inert);
  bool inert() const { return inert_; }

  // Loading.
  void loadRequest(const WebRequest& request);
  void loadURL(const std::string& url);
  // Shows `html` as the document at `baseURL` (empty: no address of its own).
  void loadHTMLString(const std::string& html, const std::string& baseURL = {});
  void stopLoading();
  void reload();
  void goBack();
  void goForward();
  bool canGoBack();
  bool canGoForward();
  // From the moment a load is asked for until it has loaded, failed or been
  // stopped. A load during which nothing moves for the HTTP idle limit
  // ("QUORLANE_HTTP_IDLE_SECONDS", 60 s unless set) fails as timed out, and a
  // document the engine would save as a file (a PDF, an archive) fails at
  // once, unless the delegate takes it (webView_shouldReceiveFile).
  bool isLoading() const { return loading_ || navigationsInFlight_ > 0; }
  // Runs `then` once the page has loaded: at once when no load is under way,
  // else when the load ends, with the failure's text when it failed, was
  // stopped or another load took its place (a typed address, a link, Back).
  // Dropped unrun when the view goes.
  using LoadWaiter = std::function<void(WebView& view, const std::optional<std::string>& error)>;
  void whenLoaded(LoadWaiter then);
  std::string url();
  std::string title();

  // Scripts.
  ScriptResult evaluateScript(const std::string& script);
  // The result as text, as pages of old engines answered it.
  std::string stringByEvaluatingJavaScript(const std::string& script) { return evaluateScript(script).text(); }
  // `window.webkit.messageHandlers.NAME.postMessage(body)` in the page calls
  // `handler` with the body, in this and every later document.
  void addScriptMessageHandler(const std::string& name, MessageHandler handler);
  void removeScriptMessageHandler(const std::string& name);

  // The visible part of the page at the view's size; null on failure.
  gfx::Image snapshot();
  // The page as PDF on the given paper; empty, with `error` set, on failure.
  std::vector<uint8_t> printToPDF(const PdfPrintOptions& options, std::string* error = nullptr);

  // Takes a fresh image of the page for display.
  void refreshDisplay();

  void setFrame(const ui::Rect& frame) override;
  void draw(ui::Painter& painter, const ui::Rect& rect) override;
  void touchesEnded(const ui::Touch& touch) override;
  std::string displayText() const override { return title_; }

 private:
  void attach();
  void applyViewport();
  void onEvent(const std::string& method, const nlohmann::json& params);
  void onRequestPaused(const nlohmann::json& params);
  void onResponsePaused(const nlohmann::json& params);
  // Reads the file a paused answer holds for the delegate, which took it.
  // A body that ends short of `length` is a failure.
  void receiveFile(const std::string& requestId, WebFile file, std::optional<uint64_t> length);
  // Lets an allowed request go on, with the program's own body or document.
  void answerPausedRequest(const std::string& requestId, const WebRequest& request, NavigationType type);
  void navigate(const std::string& url, NavigationType type);
  // Loads `url` as a link the user followed: the delegate decides.
  void followLink(const std::string& url);
  // In an inert view, refuses a paused request at once unless it is the
  // document the program itself asked for; true when refused. Runs as the
  // engine's message is read, so a call waiting meanwhile is not held up.
  bool refusedAsInert(const nlohmann::json& params);
  // Tells the delegate that the current load started, once per load.
  void reportStart();
  // A new load takes the place of the one under way: those waiting for that
  // one get nothing to print.
  void loadReplaced();
  // Watches the load under way: one during which nothing moves for the HTTP
  // idle limit (a server that stopped sending halfway) ends as timed out.
  void watchLoad();
  void loadTimedOut();
  // `error` in words, for the user; `engineCode` (net::ERR_...) goes to the
  // log only.
  void navigationFailed(const std::string& error, const std::string& engineCode = {});
  // Runs the waiters of whenLoaded once no load is under way any more.
  void loadSettled(const std::optional<std::string>& error);
  // The same for a load refused before it started: the document shown, when
  // it had loaded, is what the waiters get.
  void refusedLoadSettled();
  // Asks the delegate about an address the engine cannot load; it is never
  // loaded, and allowing it fails the load. A refused `redirect` ends the
  // load it came from.
  void offerForeignAddress(const std::string& url, NavigationType type, bool isMainFrame,
                           const std::string& method = "GET", bool redirect = false);
  std::shared_ptr<WebViewDelegate> liveDelegate() const { return delegate_.lock(); }
  DevToolsReply call(const std::string& method, nlohmann::json params = nlohmann::json::object());
  void send(const std::string& method, nlohmann::json params = nlohmann::json::object(),
            DevToolsConnection::ReplyHandler handler = nullptr);
  void installHandlerScript(const std::string& name);
  void enableInterception();
  bool isTrusted(const std::string& url) const;
  // Fetches a paused request with the trusted authorities and fulfils it.
  void fetchForPage(const std::string& requestId, const WebRequest& request);
  void goToEntry(int step);

  std::shared_ptr<Browser> browser_;
  std::optional<BrowserPage> page_;
  std::string engineError_;
  std::string mainFrameId_;
  std::weak_ptr<WebViewDelegate> delegate_;
  std::map<std::string, MessageHandler> messageHandlers_;
  std::map<std::string, std::string> handlerScripts_;  // name -> identifier of the new-document script
  // Documents handed in as text, served when the engine asks for their address.
  std::map<std::string, std::string> pendingDocuments_;
  std::string ownNavigation_;  // the address we asked for, until the engine asks about it
  std::optional<WebRequest> ownRequest_;  // its method, headers and body
  // The address a reload asked for, until the engine asks about it or
  // another document takes the frame.
  std::string ownReload_;
  int navigationsInFlight_ = 0;
  std::vector<LoadWaiter> loadWaiters_;
  bool loading_ = false;
  bool startReported_ = false;  // the delegate heard webViewDidStartLoad for the current load
  bool showingErrorPage_ = false;
  // The document shown has loaded: a later load that is refused before it
  // starts (a refresh or form of an inert page) leaves that document shown.
  bool documentLoaded_ = false;
  // The failure of our own load was reported: its error page is not again.
  bool ownFailureReported_ = false;
  bool inert_ = false;
  std::string title_;
  gfx::Image displayImage_;
  ui::Size viewport_;
  std::shared_ptr<bool> alive_;
  std::string loadingUrl_;  // the address the load under way is for
  Clock::TimePoint lastProgress_{};
  IdleWatch loadWatch_;
  // The load under way was given up on for its silence; cleared by the next.
  bool timedOut_ = false;
  std::string trustedOrigin_;
  std::filesystem::path trustedCaFile_;
  // The file the delegate took, while it arrives.
  std::unique_ptr<FileDownload> download_;
};

}  // namespace quorlane::web
