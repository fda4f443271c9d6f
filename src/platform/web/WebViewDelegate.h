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
  // Whether the view may load `request`; a refused request is cancelled.
  virtual bool webView_shouldStartLoadWithRequest(WebView&, const WebRequest&, NavigationType) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  // `error` is a readable text.
  virtual void webView_didFailLoadWithError(WebView&, const std::string& /*error*/) {}
};

}  // namespace quorlane::web
