// The web view against the real headless engine: one engine for the whole
// program, a new page per test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/PdfDocument.h"
#include "platform/web/WebCookieStore.h"
#include "platform/web/WebView.h"
#include "platform/ui/Touch.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane::web {
namespace {

// One environment is registered for the whole program, so all tests share a single engine. The
// pointer is kept only so that registration happens at static initialisation.
const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

class Recorder : public WebViewDelegate {
 public:
  // Each decision is recorded. A request is refused only when refuse is set and the URL contains
  // it; otherwise every request is allowed.
  bool webView_shouldStartLoadWithRequest(WebView&, const WebRequest& request, NavigationType type) override {
    requests.push_back(request);
    types.push_back(type);
    return !refuse || request.url.find(*refuse) == std::string::npos;
  }
  void webViewDidStartLoad(WebView&) override { ++started; }
  void webViewDidFinishLoad(WebView&) override { ++finished; }
  void webView_didFailLoadWithError(WebView&, const std::string& error) override { errors.push_back(error); }

  std::optional<std::string> refuse;
  std::vector<WebRequest> requests;
  std::vector<NavigationType> types;
  int started = 0;
  int finished = 0;
  std::vector<std::string> errors;
};

class WebViewTest : public ::testing::Test {
 protected:
  // Without a usable engine the test is skipped; otherwise each test gets a new 320 x 240 page
  // with the recorder as its delegate.
  void SetUp() override {
    QUORLANE_REQUIRE_WEB_ENGINE();
    view = std::make_shared<WebView>(ui::Rect{{0, 0}, {320, 240}});
    ASSERT_TRUE(view->ready()) << view->engineError();
    view->setDelegate(recorder);
  }

  // finished counts every load so far, so the wait is for a rise over the count taken before this
  // load, not for a fixed value.
  void load(const std::string& html, const std::string& base = "http://pages.test/") {
    const int before = recorder->finished;
    view->loadHTMLString(html, base);
    ASSERT_TRUE(test::spinUntil([&] { return recorder->finished > before; })) << "page did not load";
  }

  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<WebView> view;
};

TEST_F(WebViewTest, LoadsTextAtItsBaseAddressAndAnswersScripts) {
  load("<html><head><title>Quarterly</title></head><body><p id=p>forty-two</p></body></html>");
  EXPECT_EQ(view->title(), "Quarterly");
  EXPECT_EQ(view->url(), "http://pages.test/");
  EXPECT_EQ(view->stringByEvaluatingJavaScript("document.getElementById('p').textContent"), "forty-two");
  EXPECT_EQ(view->stringByEvaluatingJavaScript("6 * 7"), "42");
  EXPECT_EQ(view->stringByEvaluatingJavaScript("1.5 + 1"), "2.5");
  // An undefined result reads as an empty string; numbers come back in the script's own text form,
  // such as 2.5.
  EXPECT_EQ(view->stringByEvaluatingJavaScript("undefined"), "");
  auto thrown = view->evaluateScript("nosuchthing.x");
  EXPECT_FALSE(thrown.ok());
  EXPECT_NE(thrown.error->find("nosuchthing"), std::string::npos);
  // Without a base address the text still loads.
  load("<title>No address</title>", "");
  EXPECT_EQ(view->title(), "No address");
}

TEST_F(WebViewTest, DelegateSeesPostBodiesAndRefusedNavigationsStayPut) {
  recorder->refuse = "/submit";
  load("<form method=post action='http://pages.test/submit'><input name=q value='a b&c'></form>"
       "<script>addEventListener('load',()=>setTimeout(()=>document.forms[0].submit(),0))</script>");
  ASSERT_TRUE(test::spinUntil([&] { return recorder->requests.size() >= 2; }));
  const WebRequest& post = recorder->requests.back();
  EXPECT_EQ(post.method, "POST");
  // The body is form-encoded: the space becomes + and the ampersand becomes %26.
  EXPECT_EQ(std::string(post.body.begin(), post.body.end()), "q=a+b%26c");
  EXPECT_EQ(recorder->types.back(), NavigationType::FormSubmitted);
  // The first request is the loadHTMLString itself, typed Other; the submission is typed
  // FormSubmitted.
  EXPECT_EQ(recorder->types.front(), NavigationType::Other);
  // The refused submission leaves the page where it was, without an error.
  test::spinUntil([] { return false; }, 0.3);
  EXPECT_EQ(view->url(), "http://pages.test/");
  EXPECT_TRUE(recorder->errors.empty());
}

TEST_F(WebViewTest, AddressesOfOtherSchemesReachTheDelegateWhicheverWayThePageGoesThere) {
  const std::string target = "com.example.app:/oauth2redirect?code=4%2F0A&state=s#token=t1";
  test::FakeHttpServer server([&](const test::FakeHttpRequest& request) -> test::FakeHttpResponse {
    auto page = [](const std::string& body) {
      return test::FakeHttpResponse{200, "text/html", "<title>Start</title>" + body + "<script>addEventListener('load',"
                                                     "()=>setTimeout(go,0))</script>"};
    };
    const std::string path = request.path();
    // /moved answers 302 and /answer 303, both pointing at the custom-scheme target. Every other
    // path serves a page that calls its go() once it has loaded.
    if (path == "/moved") return {302, "text/html", "", false, {{"Location", target}}};
    if (path == "/answer") return {303, "text/html", "", false, {{"Location", target}}};
    if (path == "/script") return page("<script>function go(){location.href='" + target + "'}</script>");
    if (path == "/link") return page("<a id=a href='" + target + "'>on</a><script>function go(){a.click()}</script>");
    if (path == "/form") {
      return page("<form method=post action='/answer'><input name=q value=1></form>"
                  "<script>function go(){document.forms[0].submit()}</script>");
    }
    if (path == "/direct") {
      return page("<form method=post action='" + target + "'><input name=q value=1></form>"
                  "<script>function go(){document.forms[0].submit()}</script>");
    }
    return page("<script>function go(){}</script>");
  });
  const std::string origin = "http://" + server.address();
  // A refused redirect ends its load; the view keeps the page it showed.
  struct Case {
    std::string path;
    NavigationType type;
    std::string method;
    bool redirect;
    std::string stays;
  };
  // The fields give the path, the expected type and method of the request for the target, whether
  // the refusal comes as a redirect, and where the view must stay. For /moved the redirect cuts
  // its own load short, so the view stays on /start. /form's POST to /answer is redirected with
  // 303, so the target arrives as a GET.
  const Case cases[] = {{"/moved", NavigationType::Other, "GET", true, "/start"},
                        {"/script", NavigationType::Other, "GET", false, "/script"},
                        {"/link", NavigationType::LinkClicked, "GET", false, "/link"},
                        {"/form", NavigationType::Other, "GET", true, "/form"},  // the form's answer redirects
                        {"/direct", NavigationType::FormSubmitted, "POST", false, "/direct"}};
  recorder->refuse = "com.example.app:";
  int failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int finished = recorder->finished;
    // Each round first loads /start, so the view begins from a known page.
    view->loadURL(origin + "/start");
    ASSERT_TRUE(test::spinUntil([&] { return recorder->finished > finished; }));
    // The logs are cleared so back() and the counts below refer only to this round.
    recorder->requests.clear();
    recorder->types.clear();
    recorder->errors.clear();
    view->loadURL(origin + c.path);
    ASSERT_TRUE(test::spinUntil([&] { return !recorder->requests.empty() && recorder->requests.back().url == target; }));
    EXPECT_EQ(recorder->types.back(), c.type);
    EXPECT_EQ(recorder->requests.back().method, c.method);
    EXPECT_TRUE(recorder->requests.back().isMainFrame);
    // Refused, it is never loaded: no error page, and the view takes the
    // next page as before.
    test::spinUntil([] { return false; }, 0.3);
    // A refused redirect ends the current load with one error. A refused navigation from a page
    // that has already loaded gives none.
    EXPECT_EQ(recorder->errors.size(), c.redirect ? 1u : 0u);
    EXPECT_EQ(view->url(), origin + c.stays);
    // These failed loads started but never finished, which the count after the loop accounts for.
    failures += int(recorder->errors.size());
  }
  EXPECT_EQ(recorder->started, recorder->finished + failures) << "every load that started ended once";

  // Allowed, it fails the load, also when the program itself asked for it.
  recorder->refuse.reset();
  // With refuse cleared, the delegate allows the target; the load still fails, here as a load the
  // program asked for itself.
  view->loadURL(target);
  ASSERT_TRUE(test::spinUntil([&] { return !recorder->errors.empty(); }));
  EXPECT_EQ(recorder->requests.back().url, target);
  EXPECT_EQ(recorder->types.back(), NavigationType::Other);
  // Named without the query and fragment a sign-in's answer carries.
  EXPECT_NE(recorder->errors.front().find("com.example.app:/oauth2redirect"), std::string::npos);
  // The error names the scheme and path but leaves out the query, so no code= appears in it.
  EXPECT_EQ(recorder->errors.front().find("code="), std::string::npos);
  // The one extra start is this load, which ended in failure rather than a finish.
  EXPECT_EQ(recorder->started, recorder->finished + failures + 1);
}

TEST_F(WebViewTest, UnreachableAddressReportsAFailure) {
  view->loadURL("http://127.0.0.1:9/");
  ASSERT_TRUE(test::spinUntil([&] { return !recorder->errors.empty(); }));
  EXPECT_NE(recorder->errors.front().find("127.0.0.1"), std::string::npos);
  // A failed load reports an error and never counts as finished.
  EXPECT_EQ(recorder->finished, 0);
}

TEST_F(WebViewTest, MessageHandlersReceivePostedValuesInLaterDocumentsToo) {
  std::vector<nlohmann::json> received;
  view->addScriptMessageHandler("callbackHandler", [&](const nlohmann::json& body) { received.push_back(body); });
  // FAIL() inside makes sure this handler is never called.
  view->addScriptMessageHandler("bad name';alert(1);'", [&](const nlohmann::json&) { FAIL(); });
  load("<script>window.webkit.messageHandlers.callbackHandler.postMessage({action:'close',n:2})</script>");
  ASSERT_TRUE(test::spinUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0], (nlohmann::json{{"action", "close"}, {"n", 2}}));
  // The handler registered before the first load still receives messages after a new document with
  // another base address.
  load("<script>window.webkit.messageHandlers.callbackHandler.postMessage('again')</script>", "http://other.test/");
  ASSERT_TRUE(test::spinUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[1], "again");
  view->removeScriptMessageHandler("callbackHandler");
  // After removal the name is absent from messageHandlers even in the document that is already
  // shown.
  EXPECT_EQ(view->stringByEvaluatingJavaScript("typeof window.webkit.messageHandlers.callbackHandler"), "undefined");
}

TEST_F(WebViewTest, PrintsToPdfOnTheGivenPaper) {
  load("<body style='margin:0'>" + std::string(60, ' ') +
       "<div style='height:3000px;background:#eee'>tall</div><div>end</div></body>");
  std::string error;
  auto pdf = view->printToPDF(PdfPrintOptions{595, 842, 15, 0, 15, 0}, &error);
  ASSERT_FALSE(pdf.empty()) << error;
  auto document = gfx::PdfDocument::openData(pdf, &error);
  ASSERT_TRUE(document) << error;
  EXPECT_GE(document->pageCount(), 3);  // 3000 CSS pixels (2250 points) need three A4 pages
  auto size = document->page(0)->size();
  EXPECT_NEAR(size.width, 595, 1);
  EXPECT_NEAR(size.height, 842, 1);
}

TEST_F(WebViewTest, SnapshotsAndTapsFollowTheViewSize) {
  load("<body style='margin:0;background:rgb(255,0,0)'>"
       "<button style='position:absolute;left:0;top:0;width:100px;height:50px' "
       "onclick=\"document.title='tapped'\">Go</button></body>");
  auto image = view->snapshot();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 320);
  EXPECT_EQ(image.height(), 240);
  // (300, 200) is far from the 100 x 50 button, so it shows the red body background.
  EXPECT_EQ(image.pixel(300, 200), 0xFFFF0000u);
  view->setFrame(ui::Rect{{0, 0}, {200, 100}});
  EXPECT_EQ(view->snapshot().width(), 200);
  // Resizing the view resizes the page too: snapshots and the page's innerWidth follow the new
  // width.
  EXPECT_EQ(view->stringByEvaluatingJavaScript("innerWidth"), "200");

  ui::Touch touch;
  touch.phase = ui::TouchPhase::Ended;
  touch.windowLocation = {20, 20};
  touch.view = view;
  // A touch that ends at (20, 20) falls inside the button, and the button's onclick sets the
  // title.
  view->touchesEnded(touch);
  ASSERT_TRUE(test::spinUntil([&] { return view->title() == "tapped"; }));
}

// Every request the pages sent, by path.
class RecordingServer {
 public:
  std::string at(const std::string& path) const { return "http://" + server_.address() + path; }
  std::vector<std::string> paths() const {
    std::vector<std::string> result;
    for (const auto& request : server_.requests()) result.push_back(request.path());
    return result;
  }

 private:
  // .gif paths get a picture. Any other path gets a page that fetches /from-remote itself, so a
  // remote page that loads shows up as more than one request.
  test::FakeHttpServer server_{[](const test::FakeHttpRequest& request) {
    if (request.path().ends_with(".gif")) return test::FakeHttpResponse{200, "image/gif", "GIF89a"};
    return test::FakeHttpResponse{200, "text/html", "<title>Remote</title><script>fetch('/from-remote')</script>"};
  }};
};

// Lets `seconds` of real time pass: for what must not happen meanwhile.
void idle(double seconds) { test::spinUntil([] { return false; }, seconds); }

TEST_F(WebViewTest, AnInertViewRunsNothingFetchesNothingAndStaysOnItsDocument) {
  RecordingServer remote;
  const std::string inlinePicture =
      "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
  const std::string framed = "<script>fetch('" + remote.at("/data-frame") + "')</script>";
  const std::string hostile =
      "<html><head><meta http-equiv=refresh content=\"0;url=" + remote.at("/refresh") + "\">"
      "<link rel=stylesheet href=\"" + remote.at("/style.css") + "\">"
      "<link rel=prefetch href=\"" + remote.at("/prefetch") + "\"></head><body>"
      "<p id=m>untouched</p><img src=\"" + remote.at("/pixel.gif") + "\">"
      "<img id=inline src=\"" + inlinePicture + "\">"
      "<iframe src=\"" + remote.at("/frame") + "\"></iframe>"
      "<iframe srcdoc=\"<script>fetch('" + remote.at("/srcdoc") + "')</script>\"></iframe>"
      "<iframe src=\"data:text/html;charset=utf-8," + framed + "\"></iframe>"
      "<script>document.getElementById('m').textContent='ran';fetch('" + remote.at("/script") + "');"
      "window.open('" + remote.at("/window") + "')</script>"
      "<a id=link href=\"" + remote.at("/followed") + "\" style='display:block;height:200px'>on</a></body></html>";
  // As a mail shows (no address of its own) and as a page with one.
  for (const std::string base : {"", "http://mail.test/message"}) {
    SCOPED_TRACE(base);
    // Each round uses a new view, made inert before anything loads.
    view = std::make_shared<WebView>(ui::Rect{{0, 0}, {320, 240}});
    view->setDelegate(recorder);
    view->setInert(true);
    load(hostile, base);
    const std::string shown = view->url();
    // A tap on the link and the page's refresh would both leave the document.
    ui::Touch touch;
    touch.phase = ui::TouchPhase::Ended;
    touch.windowLocation = {20, 200};
    touch.view = view;
    // The touch is aimed at the link, which an inert view must not follow.
    view->touchesEnded(touch);
    idle(1.5);
    // No request of any kind, not even for the picture, stylesheet, frames or prefetch, may reach
    // the server.
    EXPECT_EQ(remote.paths(), std::vector<std::string>{});
    EXPECT_EQ(view->url(), shown);
    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.getElementById('m').textContent"), "untouched");
    // The picture given inline as data still loads while the remote ones do not.
    EXPECT_EQ(view->evaluateScript("document.getElementById('inline').naturalWidth").integer(), 1)
        << "inline pictures show";
    std::string error;
    // An inert page still prints, here with default options.
    EXPECT_FALSE(view->printToPDF({}, &error).empty()) << error;
  }
}

TEST_F(WebViewTest, PagesOpenNoWindowsOfTheirOwnAndAClickedOneOpensHere) {
  RecordingServer remote;
  load("<body style='margin:0'><script>window.open('" + remote.at("/unasked") + "')</script>"
       "<a target=_blank href='" + remote.at("/asked") + "' style='display:block;height:240px'>open</a></body>");
  idle(1);
  // The window.open call runs on load, without a click, and must fetch nothing.
  EXPECT_EQ(remote.paths(), std::vector<std::string>{}) << "a window opened without a click loads nothing";

  ui::Touch touch;
  touch.phase = ui::TouchPhase::Ended;
  touch.windowLocation = {20, 20};
  touch.view = view;
  const int before = recorder->finished;
  view->touchesEnded(touch);
  // A clicked link with target=_blank opens in this view as LinkClicked instead of in a new
  // window.
  ASSERT_TRUE(test::spinUntil([&] { return recorder->finished > before; })) << "the clicked window did not open";
  EXPECT_EQ(recorder->requests.back().url, remote.at("/asked"));
  EXPECT_EQ(recorder->types.back(), NavigationType::LinkClicked);
  EXPECT_EQ(view->url(), remote.at("/asked"));
  // /asked is requested first; the page loaded from it then fetches /from-remote.
  EXPECT_EQ(remote.paths().front(), "/asked");
}

TEST(WebCookieStoreTest, SetsListsAndClearsOneDomain) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  std::string error;
  ASSERT_TRUE(WebCookieStore::setCookie({"sid", "1", ".mail.example.test", "/", -1, true, true}, &error)) << error;
  ASSERT_TRUE(WebCookieStore::setCookie({"keep", "2", "other.test", "/", -1, false, false}, &error)) << error;
  auto names = [] {
    std::vector<std::string> result;
    for (const auto& cookie : WebCookieStore::cookies()) result.push_back(cookie.name);
    return result;
  };
  EXPECT_THAT(names(), ::testing::UnorderedElementsAre("sid", "keep"));
  // Deleting by domain also removes the cookie set on .mail.example.test, but not the one on
  // other.test. It returns how many were removed, so a repeat gives 0.
  EXPECT_EQ(WebCookieStore::deleteCookies("example.test"), 1);
  EXPECT_THAT(names(), ::testing::ElementsAre("keep"));
  EXPECT_EQ(WebCookieStore::deleteCookies("example.test"), 0);
}

TEST(BrowserTest, EngineEndsAtShutdownAndStartsAgain) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  auto browser = Browser::shared();
  ASSERT_TRUE(browser);
  const pid_t pid = browser->pid();
  // The test drops its own reference before shutdown, so the engine is held only by the shared
  // instance.
  browser.reset();
  Browser::shutdown();
  EXPECT_NE(::kill(pid, 0), 0) << "the engine outlived its shutdown";
  auto again = Browser::shared();
  ASSERT_TRUE(again);
  // After shutdown, shared() starts a new engine process with a different pid.
  EXPECT_NE(again->pid(), pid);
}

TEST(BrowserTest, MissingEngineIsAClearError) {
  // The engine path is taken from QUORLANE_CHROMIUM. Shutdown first, so that the view cannot reuse
  // an engine started by an earlier test; the error must then name the missing path.
  test::ScopedEnv missing("QUORLANE_CHROMIUM", "/nonexistent/engine");
  Browser::shutdown();
  WebView view(ui::Rect{{0, 0}, {10, 10}});
  EXPECT_FALSE(view.ready());
  EXPECT_NE(view.engineError().find("/nonexistent/engine"), std::string::npos);
}

}  // namespace
}  // namespace quorlane::web
