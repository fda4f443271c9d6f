#pragma once
// What a web view tells its owner about loading. Every call comes on the main
// thread, from the run loop, never from inside a call the owner made.

#include <filesystem>
#include <string>

#include "platform/web/WebRequest.h"

namespace quorlane::web {

class WebView;

// A document the engine would save as a file rather than show: a PDF, an
// office document, an archive.
struct WebFile {
  std::string url;        // the address it came from
  std::string mediaType;  // in lower case, without parameters; empty when the answer named none
  // The name the server gave it (Content-Disposition), as sent: it may hold
  // a path and must be made safe before it names anything. Empty for none.
  std::string suggestedName;
  // Where its bytes are, in webView_didReceiveFile only; removed once that
  // call returns, unless the delegate moved it away.
  std::filesystem::path path;
};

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
  // in one of the calls below unless the owner stops it.
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  // `error` is a readable text.
  virtual void webView_didFailLoadWithError(WebView&, const std::string& /*error*/) {}
  // Whether the delegate takes `file`, which the page's address turned out to
  // be. A file taken is read whole and the load ends in
  // webView_didReceiveFile, or fails; one refused fails the load at once,
  // saying that the address holds a file.
  virtual bool webView_shouldReceiveFile(WebView&, const WebFile&) { return false; }
  virtual void webView_didReceiveFile(WebView&, const WebFile&) {}
};

}  // namespace quorlane::web
