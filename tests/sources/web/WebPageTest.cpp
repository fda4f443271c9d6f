// The browser, its history and its favourites on the real web engine, with
// fixture pages served on loopback.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/AppDelegate.h"
#include "app/DocumentRouter.h"
#include "app/PrintServices.h"
#include "app/menu/MainMenuController.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/settings/Settings.h"
#include "core/util/AlertDisplay.h"
#include "core/util/Utils.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/AlphaButton.h"
#include "screens/views/CustomShapedTextField.h"
#include "sources/clipboard/PasteToPrintController.h"
#include "sources/contacts/ContactsController.h"
#include "sources/web/WebAddBookmarkController.h"
#include "sources/web/WebBookmarksController.h"
#include "sources/web/WebFavoritesController.h"
#include "sources/web/WebHistoryController.h"
#include "sources/web/WebPageController.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

test::FakeHttpResponse page(const std::string& body) { return {200, "text/html; charset=utf-8", body}; }

test::FakeHttpServer& pages() {
  static auto* server = new test::FakeHttpServer([](const test::FakeHttpRequest& request) {
    const std::string path = request.path();
    if (path == "/a.html") {
      return page("<title>Page A</title><a id=blank target=_blank href='/b.html'>B</a>"
                  "<a id=opener href='#' onclick=\"window.open('/c.html', 'w', 'x'); return false;\">C</a>");
    }
    if (path == "/b.html") return page("<title>Page B</title><p>B</p>");
    if (path == "/report.pdf") return test::FakeHttpResponse{200, "application/pdf", "%PDF-1.4 linked"};
    if (path == "/c.html") return page("<title>Page C</title><p>C</p>");
    if (path == "/untitled.html") return page("<p>no title here</p>");
    if (path == "/opens.html") {
      return page("<title>Opens</title><script>window.open('/popup.html');"
                  "setInterval(function() { fetch('/tick'); }, 100);</script>");
    }
    if (path == "/frames.html") return page("<title>Framed</title><iframe src='/b.html'></iframe>");
    if (path == "/form.html") {
      return page("<title>Form</title><form id=f method=post action='/posted.html'><input name=q value='x y'></form>");
    }
    if (path == "/posted.html" && request.method == "POST") return page("<title>Posted " + request.body + "</title>");
    if (path == "/slow.html") {
      std::this_thread::sleep_for(1500ms);
      return page("<title>Slow</title>");
    }
    return test::FakeHttpResponse{404, "text/html", "<title>Missing</title>"};
  });
  return *server;
}

std::string at(const std::string& path) { return "http://" + pages().address() + path; }

// Pages answered only once the test lets them go, on threads of their own so
// that other pages are answered meanwhile: "/held.html" waits whole,
// "/stalls.html" sends its headers and half its body, then waits.
class HeldPages {
 public:
  ~HeldPages() { release(); }
  std::string url(const std::string& path) const { return "http://" + server_.address() + path; }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    letGo_.notify_all();
  }

 private:
  void hold() {
    std::unique_lock lock(mutex_);
    letGo_.wait(lock, [&] { return released_; });
  }

  std::mutex mutex_;
  std::condition_variable letGo_;
  bool released_ = false;
  test::FakeHttpServer server_{[this](const test::FakeHttpRequest& request) {
                                 if (request.path() == "/held.html") {
                                   hold();
                                   return page("<title>Held</title><p>held</p>");
                                 }
                                 auto response = page("<title>Stalls</title><p>" + std::string(4000, 'x') + "</p>");
                                 response.halfwayHold = [this] { hold(); };
                                 return response;
                               },
                               std::nullopt, true};
};

// A loopback port nobody listens on.
int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

struct Alerts : AlertDisplay {
  void showAlert(const std::string&, const std::string& message, const std::string&) override {
    shown.push_back(message);
  }
  std::vector<std::string> shown;
};

class CountingPresenter : public ModalPresenter {
 public:
  ui::ViewController* topModalController() override { return nullptr; }
  void presentModalController(const std::shared_ptr<ui::ViewController>& controller) override {
    presented.push_back(controller);
  }
  void dismissModalController() override { ++dismissed; }
  std::vector<std::shared_ptr<ui::ViewController>> presented;
  int dismissed = 0;
};

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QUORLANE_REQUIRE_WEB_ENGINE();
    std::filesystem::remove(Settings::path());
    scope.get().settings = std::make_shared<Settings>();
    registerPrintServices();
    scope.get().printManager = manager;
    driver.setRootViewController(std::make_shared<ui::ViewController>());
    Utils::setAlertDisplay(alerts);
    ModalPresenter::setShared(presenter);
  }
  void TearDown() override {
    Utils::setAlertDisplay({});
    ModalPresenter::setShared({});
  }

  std::shared_ptr<WebPageController> openBrowser(std::optional<std::string> initialUrl = std::nullopt,
                                                 bool deleteUrl = false) {
    auto browser = std::make_shared<WebPageController>();
    browser->setInitialUrl(std::move(initialUrl));
    browser->setDeleteUrl(deleteUrl);
    browser->view();
    browser->viewWillAppear(false);
    return browser;
  }
  // Types `text` into the address field and waits for the page to settle.
  void go(WebPageController& browser, const std::string& text, const std::string& title) {
    browser.txtUrl()->setText(text);
    browser.textFieldShouldReturn(*browser.txtUrl());
    settle(browser, title);
  }
  void settle(WebPageController& browser, const std::string& title) {
    ASSERT_TRUE(test::spinUntil([&] { return browser.title() == title && browser.requestCount() == 0; }))
        << "title: " << browser.title() << ", alerts: " << alerts->shown.size();
  }
  std::vector<std::string> historyAddresses() {
    std::vector<std::string> addresses;
    const ValueArray history = scope.get().settings->webHistory().value_or(ValueArray{});
    for (const auto& entry : history) {
      addresses.push_back(*(*entry.array())[0].string());
    }
    return addresses;
  }

  ScopedGlobals scope;
  ui::HeadlessDriver driver;
  std::shared_ptr<PrintManager> manager = std::make_shared<PrintManager>();
  std::shared_ptr<Alerts> alerts = std::make_shared<Alerts>();
  std::shared_ptr<CountingPresenter> presenter = std::make_shared<CountingPresenter>();
};

TEST(WebAddressTest, SchemesAreAddedAndShownAsTyped) {
  struct Case {
    std::string typed, loaded, shown;
  } cases[] = {
      {"example.test/a/", "http://example.test/a/", "example.test/a"},
      {"http://example.test/", "http://example.test/", "example.test"},
      {"https://example.test/", "https://example.test/", "https://example.test"},
      {"file:///tmp/x.html", "file:///tmp/x.html", "file:///tmp/x.html"},
      {"example.test//", "http://example.test//", "example.test/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebPageController::urlWithProtocol(c.typed), c.loaded);
    EXPECT_EQ(WebPageController::urlWithoutProtocol(c.loaded), c.shown);
  }
}

TEST_F(WebPageTest, LoadsRecordHistoryOncePerPage) {
  auto browser = openBrowser();
  const std::string address = pages().address() + "/a.html";
  go(*browser, address, "Page A");
  EXPECT_EQ(WebPageController::currentAddress(), "http://" + address);
  EXPECT_EQ(browser->txtUrl()->text(), address);
  EXPECT_TRUE(browser->btnStop()->isHidden());
  EXPECT_FALSE(browser->btnReload()->isHidden());

  auto servedA = [] {
    const auto requests = pages().requests();
    return std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path() == "/a.html"; });
  };
  const auto before = servedA();
  browser->btnReload_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return servedA() > before && browser->requestCount() == 0; }));
  EXPECT_EQ(historyAddresses(), std::vector<std::string>{at("/a.html")}) << "a reload adds nothing";

  // An address typed while a reload is still under way wins over the reload.
  browser->btnReload_Touched();
  go(*browser, at("/b.html"), "Page B");
  EXPECT_EQ(WebPageController::currentAddress(), at("/b.html"));
  EXPECT_EQ(browser->txtUrl()->text(), pages().address() + "/b.html");
  EXPECT_TRUE(browser->btnBack()->isEnabled());
  go(*browser, at("/a.html"), "Page A");
  EXPECT_EQ(historyAddresses(), (std::vector<std::string>{at("/a.html"), at("/b.html"), at("/a.html")}))
      << "coming back to a page adds it again";
  auto newest = *(*scope.get().settings->webHistory())[0].array();
  EXPECT_EQ(newest[1], Value("Page A"));
  EXPECT_TRUE(newest[2].date().has_value());

  go(*browser, at("/untitled.html"), "Web Content");
  EXPECT_EQ((*(*scope.get().settings->webHistory())[0].array())[1], Value(""));
  EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(WebPageTest, HistoryKeepsTheNewestHundred) {
  ValueArray full;
  for (int i = 0; i < 100; ++i) {
    full.emplace_back(ValueArray{Value("http://old.test/" + std::to_string(i)), Value("old"), Value(Date::now())});
  }
  scope.get().settings->setWebHistory(full);
  auto browser = openBrowser();
  go(*browser, at("/b.html"), "Page B");
  auto history = historyAddresses();
  ASSERT_EQ(history.size(), 100u);
  EXPECT_EQ(history.front(), at("/b.html"));
  EXPECT_EQ(history.back(), "http://old.test/98");
}

TEST_F(WebPageTest, LinksAndWindowsStayInTheViewAndFormsTrackTheAddress) {
  auto browser = openBrowser();
  go(*browser, at("/a.html"), "Page A");
  auto webView = browser->webView();
  webView->evaluateScript("document.getElementById('blank').click()");
  settle(*browser, "Page B");
  EXPECT_EQ(WebPageController::currentAddress(), at("/b.html"));
  EXPECT_EQ(browser->txtUrl()->text(), pages().address() + "/b.html");

  go(*browser, at("/a.html"), "Page A");
  webView->evaluateScript("document.getElementById('opener').click()");
  settle(*browser, "Page C");

  go(*browser, at("/form.html"), "Form");
  webView->evaluateScript("document.getElementById('f').submit()");
  settle(*browser, "Posted q=x+y");
  EXPECT_EQ(WebPageController::currentAddress(), at("/posted.html"));

  go(*browser, at("/frames.html"), "Framed");
  EXPECT_EQ(historyAddresses().front(), at("/frames.html")) << "a frame's load is no history entry";
}

TEST_F(WebPageTest, ReplacedLoadsAreQuietAndRefusedPortsAlert) {
  auto browser = openBrowser();
  browser->txtUrl()->setText(at("/slow.html"));
  browser->textFieldShouldReturn(*browser->txtUrl());
  go(*browser, at("/b.html"), "Page B");
  EXPECT_TRUE(alerts->shown.empty()) << alerts->shown.front();

  const std::string refused = "127.0.0.1:" + std::to_string(closedPort()) + "/";
  browser->txtUrl()->setText(refused);
  browser->textFieldShouldReturn(*browser->txtUrl());
  ASSERT_TRUE(test::spinUntil([&] { return !alerts->shown.empty(); }));
  EXPECT_EQ(alerts->shown.front(), "http://" + refused + ": the server refused the connection");
  // One failed page is one alert, however the engine tells of it.
  test::spinUntil([&] { return alerts->shown.size() > 1; }, 2);
  EXPECT_EQ(alerts->shown.size(), 1u);

  // The next failure, of a page the user asked for anew, is told again.
  browser->btnReload_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return alerts->shown.size() > 1; }));
  test::spinUntil([&] { return alerts->shown.size() > 2; }, 2);
  EXPECT_EQ(alerts->shown.size(), 2u);

  // A page that failed to load is no history entry.
  const auto history = historyAddresses();
  EXPECT_EQ(std::count(history.begin(), history.end(), "http://" + refused), 0);
}

// A link to a file the engine does not show ends its load at once, told.
TEST_F(WebPageTest, ALinkToAFileEndsAtOnceSayingSo) {
  auto browser = openBrowser();
  go(*browser, at("/b.html"), "Page B");
  browser->txtUrl()->setText(at("/report.pdf"));
  browser->textFieldShouldReturn(*browser->txtUrl());
  ASSERT_TRUE(test::spinUntil([&] { return !alerts->shown.empty(); }, 10));
  EXPECT_EQ(alerts->shown.front(), at("/report.pdf") + ": the address holds a file (application/pdf), not a page");
  ASSERT_TRUE(test::spinUntil([&] { return browser->requestCount() == 0; }, 5));
  EXPECT_TRUE(browser->btnStop()->isHidden());
  test::spinUntil([&] { return alerts->shown.size() > 1; }, 2);
  EXPECT_EQ(alerts->shown.size(), 1u);
}

TEST_F(WebPageTest, APageOpensNoHiddenWindowsAndStopsWithTheScreen) {
  pages().clearRequests();
  auto count = [](const std::string& path) {
    const auto requests = pages().requests();
    return std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path() == path; });
  };
  auto browser = openBrowser();
  go(*browser, at("/opens.html"), "Opens");
  ASSERT_TRUE(test::spinUntil([&] { return count("/tick") > 0; })) << "the page runs";
  browser.reset();
  test::spinUntil([] { return false; }, 0.3);  // a request already under way may still land
  const auto ticks = count("/tick");
  test::spinUntil([] { return false; }, 1);
  EXPECT_EQ(count("/tick"), ticks) << "the page went with its screen";
  EXPECT_EQ(count("/popup.html"), 0) << "the window it opened without a click never loaded";
}

TEST_F(WebPageTest, PrintOpensThePreviewOfThePageAndNoneOfAnEmptyView) {
  auto browser = openBrowser();
  browser->printButton_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return manager->pageProvider() || !alerts->shown.empty(); }));
  EXPECT_FALSE(manager->pageProvider()) << "a blank sheet is no page";
  EXPECT_EQ(alerts->shown, std::vector<std::string>{"There is no page to print yet: type a web address first."});
  alerts->shown.clear();

  go(*browser, at("/b.html"), "Page B");
  browser->printButton_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return manager->pageProvider() || !alerts->shown.empty(); }));
  auto provider = std::dynamic_pointer_cast<PDFPageProvider>(manager->pageProvider());
  ASSERT_TRUE(provider) << (alerts->shown.empty() ? "no preview" : alerts->shown.front());
  EXPECT_EQ(provider->contentSubType(), "url_requeset");
}

// A page whose server stops sending halfway ends within the idle limit,
// told once; the screen works afterwards, and a Print tapped meanwhile
// prints nothing.
TEST_F(WebPageTest, APageThatStopsMovingEndsWithinTheIdleLimitToldOnce) {
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "2");
  HeldPages held;
  auto browser = openBrowser();
  browser->txtUrl()->setText(held.url("/stalls.html"));
  browser->textFieldShouldReturn(*browser->txtUrl());
  ASSERT_TRUE(test::spinUntil([&] { return browser->requestCount() > 0; }));
  browser->printButton_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return !alerts->shown.empty(); }, 60));
  EXPECT_EQ(alerts->shown.front(), held.url("/stalls.html") + ": the server did not answer in time");
  EXPECT_EQ(browser->requestCount(), 0);
  EXPECT_TRUE(browser->btnStop()->isHidden());
  test::spinUntil([&] { return alerts->shown.size() > 1; }, 3);
  EXPECT_EQ(alerts->shown.size(), 1u) << alerts->shown.back();
  EXPECT_TRUE(presenter->presented.empty()) << "the page that never loaded is not printed";

  go(*browser, at("/b.html"), "Page B");
  browser->printButton_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return !presenter->presented.empty(); }));
  EXPECT_EQ(presenter->presented.size(), 1u);
}

// Print prints the page on screen when it was tapped: tapped while a page
// loads, then another address typed, nothing is printed of the later page.
TEST_F(WebPageTest, PrintNeverPrintsAPageAskedForAfterIt) {
  HeldPages held;
  auto browser = openBrowser();
  browser->txtUrl()->setText(held.url("/held.html"));
  browser->textFieldShouldReturn(*browser->txtUrl());
  ASSERT_TRUE(test::spinUntil([&] { return browser->requestCount() > 0; }));
  browser->printButton_Touched();
  go(*browser, at("/b.html"), "Page B");
  held.release();
  test::spinUntil([] { return false; }, 1);
  EXPECT_TRUE(presenter->presented.empty()) << "Page B was put up for printing without a Print tap";
  EXPECT_TRUE(alerts->shown.empty()) << alerts->shown.front();

  browser->printButton_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return !presenter->presented.empty(); }));
  auto provider = std::dynamic_pointer_cast<PDFPageProvider>(manager->pageProvider());
  ASSERT_TRUE(provider);
}

// The same for a link followed on the page still shown while another loads.
TEST_F(WebPageTest, PrintNeverPrintsThePageOfALinkFollowedAfterIt) {
  HeldPages held;
  auto browser = openBrowser();
  driver.setRootViewController(browser);
  go(*browser, at("/a.html"), "Page A");
  // Where the user's finger finds the link to page B.
  const std::string box = browser->webView()->stringByEvaluatingJavaScript(
      "(function(){var r = document.getElementById('blank').getBoundingClientRect();"
      "return Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2);})()");
  const ui::Rect page = driver.frameInWindow(browser->webView().get());
  const ui::Point link{page.x() + std::stod(box.substr(0, box.find(' '))),
                       page.y() + std::stod(box.substr(box.find(' ') + 1))};
  browser->txtUrl()->setText(held.url("/held.html"));
  browser->textFieldShouldReturn(*browser->txtUrl());
  ASSERT_TRUE(test::spinUntil([&] { return browser->requestCount() > 0; }));
  browser->printButton_Touched();
  driver.touchDown(link);
  driver.touchUp(link);
  settle(*browser, "Page B");
  held.release();
  test::spinUntil([] { return false; }, 1);
  EXPECT_TRUE(presenter->presented.empty()) << "Page B was put up for printing without a Print tap";
  EXPECT_TRUE(alerts->shown.empty()) << alerts->shown.front();
}

// Back is offered only where there is a page to go back to; during a load
// it stops the load and stays on the page shown, which Print then prints.
TEST_F(WebPageTest, BackOnlyGoesToAPageAndDuringALoadStaysOnTheOneShown) {
  HeldPages held;
  auto browser = openBrowser();
  go(*browser, at("/a.html"), "Page A");
  EXPECT_FALSE(browser->btnBack()->isEnabled()) << "the first page has nothing before it";
  EXPECT_FALSE(browser->webView()->canGoBack());

  browser->txtUrl()->setText(held.url("/held.html"));
  browser->textFieldShouldReturn(*browser->txtUrl());
  ASSERT_TRUE(test::spinUntil([&] { return browser->requestCount() > 0; }));
  browser->btnBack_Touched();
  EXPECT_EQ(browser->requestCount(), 0);
  EXPECT_TRUE(browser->btnStop()->isHidden());
  EXPECT_EQ(browser->txtUrl()->text(), pages().address() + "/a.html");
  EXPECT_EQ(browser->address(), at("/a.html"));
  held.release();
  test::spinUntil([] { return false; }, 1);
  EXPECT_EQ(browser->webView()->title(), "Page A");
  EXPECT_EQ(browser->webView()->url(), at("/a.html"));

  browser->printButton_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return !presenter->presented.empty() || !alerts->shown.empty(); }));
  EXPECT_EQ(presenter->presented.size(), 1u) << (alerts->shown.empty() ? "" : alerts->shown.front());

  go(*browser, at("/b.html"), "Page B");
  EXPECT_TRUE(browser->btnBack()->isEnabled());
  browser->btnBack_Touched();
  settle(*browser, "Page A");
}

// A second browser screen (a document handed over) shows its own page; once
// it closes, the browser under it still prints its page and loads addresses.
TEST_F(WebPageTest, EachBrowserScreenKeepsItsOwnPage) {
  auto first = openBrowser();
  go(*first, at("/a.html"), "Page A");
  std::filesystem::create_directories(Paths::inbox());
  const auto document = Paths::inbox() / "handed.html";
  test::writeFile(document, "<title>Handed</title><p>over</p>");
  auto second = openBrowser("file://" + document.string(), true);
  settle(*second, "Handed");
  EXPECT_NE(first->webView(), second->webView());
  second.reset();

  EXPECT_EQ(first->webView()->title(), "Page A");
  first->printButton_Touched();
  ASSERT_TRUE(test::spinUntil([&] { return !presenter->presented.empty() || !alerts->shown.empty(); }));
  EXPECT_EQ(presenter->presented.size(), 1u);
  go(*first, at("/c.html"), "Page C");
}

// On the tablet the page lies below the top bar: the address can be typed
// and Print prints the page, from the menu's row on.
TEST(WebPageTabletTest, TheTopBarTakesTheAddressAndPrint) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  test::TempDir home("web-tablet");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (home / "Documents").string());
  test::ScopedEnv group("QUORLANE_GROUP", (home / "group").string());
  ScopedGlobals scoped;
  ui::HeadlessDriver tablet(ui::DeviceProfile::tabletLandscape());
  auto delegate = std::make_shared<AppDelegate>();
  tablet.setRootViewController(delegate->application_didFinishLaunching(true));
  tablet.advance(1);
  ASSERT_TRUE(tablet.tap("Web pages"));
  tablet.advance(1);
  ASSERT_TRUE(tablet.tap("internet.address"));
  // The field shows the address the browser showed last.
  auto* field = dynamic_cast<ui::TextField*>(tablet.find("internet.address"));
  ASSERT_NE(field, nullptr);
  while (!field->text().empty()) tablet.deleteBackward();
  tablet.type(pages().address() + "/b.html");
  tablet.pressReturn();
  ASSERT_TRUE(test::spinUntil([&] { return tablet.find("Page B") != nullptr; })) << "the page loads";
  ASSERT_TRUE(tablet.tap("Print"));
  ASSERT_TRUE(test::spinUntil([&] { return globals().printManager->pageProvider() || tablet.currentAlert(); }));
  EXPECT_TRUE(std::dynamic_pointer_cast<PDFPageProvider>(globals().printManager->pageProvider()));
  ModalPresenter::setShared({});
}

TEST_F(WebPageTest, OpenedDocumentShowsItsFileAndRemovesOnlyTheApplicationsCopy) {
  test::TempDir outside("browser-doc");
  const auto inbox = Paths::inbox() / "notes.html";
  const auto attachment = Paths::documents() / "abcdefghijklmnopqrst.html";
  const auto settingsLike = Paths::documents() / "notes.html";
  const auto own = outside.path() / "notes.html";
  std::filesystem::create_directories(Paths::inbox());
  for (const auto& file : {inbox, attachment, settingsLike, own}) {
    test::writeFile(file, "<title>Notes</title><p>opened</p>");
  }

  for (const auto& file : {inbox, attachment, settingsLike, own}) {
    {
      auto browser = openBrowser("file://" + file.string(), true);
      settle(*browser, "Notes");
      EXPECT_EQ(browser->txtUrl()->text(), "file://" + file.string());
    }
    EXPECT_EQ(std::filesystem::exists(file), file == own || file == settingsLike) << file;
  }
  // The next screen shows the last address, in an empty view.
  auto next = openBrowser();
  EXPECT_EQ(next->txtUrl()->text(), "file://" + own.string());
  EXPECT_TRUE(next->webViewContentIsEmpty());
}

TEST_F(WebPageTest, FavouritesAreAddedDeletedAndMovedAndSurviveARestart) {
  auto browser = openBrowser();
  go(*browser, at("/b.html"), "Page B");
  for (const std::string name : {"Bee", "", "Bee again"}) {
    SCOPED_TRACE(name);
    browser->btnFavorite_Touched(*browser->btnFavorite());
    ASSERT_FALSE(presenter->presented.empty());
    auto navigation = std::dynamic_pointer_cast<CustomNavigationController>(presenter->presented.back());
    ASSERT_TRUE(navigation);
    auto dialog = std::dynamic_pointer_cast<WebAddBookmarkController>(navigation->rootViewController());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->address(), at("/b.html"));
    EXPECT_EQ(dialog->name(), "Page B");
    dialog->view();
    dialog->textField()->setText(name);
    const int before = presenter->dismissed;
    dialog->btnAction_Touched();
    EXPECT_EQ(presenter->dismissed, before + (name.empty() ? 0 : 1)) << "an empty name stores nothing";
  }
  auto favorites = *scope.get().settings->webFavorites();
  ASSERT_EQ(favorites.size(), 2u);
  EXPECT_EQ(favorites[1], Value(ValueArray{Value(at("/b.html")), Value("Bee again")}));

  scope.get().settings->setWebFavorites(ValueArray{
      Value(ValueArray{Value("http://one.test/"), Value("One")}), Value(ValueArray{Value("http://two.test/"), Value("Two")}),
      Value(ValueArray{Value("http://three.test/"), Value("Three")}), Value("broken")});
  auto list = std::make_shared<WebFavoritesController>();
  list->setDelegate(browser);
  driver.setRootViewController(std::make_shared<CustomNavigationController>(list));
  auto& table = *list->tableView();
  ASSERT_TRUE(driver.tap(list->btnEdit().get()));
  EXPECT_EQ(list->btnEdit()->title(), "Done");
  // Moved and deleted by the names a script uses: the grip and the delete control.
  ASSERT_EQ(driver.findShowing("Reorder").size(), 4u);
  ASSERT_TRUE(driver.drag(driver.findShowing("Reorder")[0], 0, 88));
  ASSERT_EQ(driver.findShowing("Delete").size(), 4u);
  ASSERT_TRUE(driver.tap(driver.findShowing("Delete")[0]));

  scope.get().settings = std::make_shared<Settings>();  // a restart reads the file again
  EXPECT_EQ(*scope.get().settings->webFavorites(),
            (ValueArray{Value(ValueArray{Value("http://three.test/"), Value("Three")}),
                        Value(ValueArray{Value("http://one.test/"), Value("One")}), Value("broken")}));

  // A broken entry does nothing; a good one opens in the browser and closes the dialog.
  const int before = presenter->dismissed;
  list->tableView_didSelectRowAtIndexPath(table, ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(presenter->dismissed, before);
  list->tableView_didSelectRowAtIndexPath(table, ui::IndexPath::forRow(0, 0));
  EXPECT_EQ(presenter->dismissed, before + 1);
  EXPECT_EQ(WebPageController::currentAddress(), "http://three.test/");
}

TEST_F(WebPageTest, ClearingTheHistoryEmptiesTheListUntilTheNextLoad) {
  auto browser = openBrowser();
  go(*browser, at("/b.html"), "Page B");
  auto history = std::make_shared<WebHistoryController>();
  history->setDelegate(browser);
  history->view();
  auto& table = *history->tableView();
  ASSERT_EQ(history->tableView_numberOfRowsInSection(table, 0), 1);
  history->btnClear_Touched();
  EXPECT_FALSE(scope.get().settings->webHistory().has_value());
  EXPECT_EQ(history->tableView_numberOfRowsInSection(table, 0), 0);
  go(*browser, at("/c.html"), "Page C");
  EXPECT_EQ(history->tableView_numberOfRowsInSection(table, 0), 1);
}

TEST_F(WebPageTest, TheMenuOpensItsSourcesAndOtherDocumentsInTheBrowser) {
  auto menu = std::make_shared<MainMenuController>();
  auto navigation = std::make_shared<CustomNavigationController>(menu);
  driver.setRootViewController(navigation);
  driver.runUntilIdle();
  std::filesystem::create_directories(Paths::inbox());
  const auto page = Paths::inbox() / "routed.html";
  test::writeFile(page, "<title>Routed</title><p>opened</p>");
  DocumentRouter router;
  router.setMenu(menu);
  ASSERT_TRUE(router.openFile(page));
  driver.runUntilIdle();
  auto browser = std::dynamic_pointer_cast<WebPageController>(navigation->topViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->initialUrl(), "file://" + page.string());
  EXPECT_TRUE(browser->deleteUrl());
  settle(*browser, "Routed");
  navigation->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();

  using Check = bool (*)(ui::ViewController*);
  const std::vector<std::pair<void (MainMenuController::*)(), Check>> rows = {
      {&MainMenuController::selectWebPage, [](ui::ViewController* c) { return dynamic_cast<WebPageController*>(c) != nullptr; }},
      {&MainMenuController::selectContacts, [](ui::ViewController* c) { return dynamic_cast<ContactsController*>(c) != nullptr; }},
      {&MainMenuController::selectPasteToPrint,
       [](ui::ViewController* c) { return dynamic_cast<PasteToPrintController*>(c) != nullptr; }},
  };
  for (const auto& [select, isTheScreen] : rows) {
    ((*menu).*select)();
    driver.runUntilIdle();
    EXPECT_TRUE(isTheScreen(navigation->topViewController().get()));
    navigation->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

}  // namespace
}  // namespace quorlane
