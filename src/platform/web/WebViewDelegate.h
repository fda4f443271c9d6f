#pragma once
// What a web view tells its owner about loading. Every call comes on the main
// thread, from the run loop, never from inside a call the owner made.

#include <string>

#include "platform/web/WebRequest.h"

namespace quorlane::web {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Whether the view may load `request`; a refused request is cancelled. Asked
  // for every navigation and redirect of the page's documents, whatever the
  // scheme: an address the engine cannot load (a sign-in redirecting into the
  // program) comes here with its full text, fragment included, and is never
  // loaded; allowing it fails the load.
  virtual bool webView_shouldStartLoadWithRequest(WebView&, const WebRequest&, NavigationType) { return true; }
  // Once per load, when a request of it was allowed; a load that started ends
  // in one of the two calls below unless the owner stops it.
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  // `error` is a readable text.
  virtual void webView_didFailLoadWithError(WebView&, const std::string& /*error*/) {}
};

}  // namespace quorlane::web
