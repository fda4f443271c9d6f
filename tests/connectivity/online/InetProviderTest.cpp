/*
 * Tests InetProvider's request framing and its calls against the OnlineWorld service. Static
 * helpers are checked directly: the SOAP envelope layout, the default User-Agent header, and
 * finding the first response element in a reply. The fixture tests start a call with a
 * RecordingDelegate, wait for its callbacks on the main loop, and then read what the service
 * recorded. These cover login, search, printer changes, access-code lookup and password recovery,
 * along with the settings, profile and printer list the replies change. Failure cases require
 * exactly one error callback and no stored change.
 */
#include "connectivity/online/InetProvider.h"

#include <gtest/gtest.h>

#include "connectivity/online/HXPerson.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "connectivity/online/OnlineWorld.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

namespace quorlane::test {
namespace {

using InetProviderTest = OnlineWorld;

// Reads a recorded request's body as text for substring checks.
std::string bodyOf(const FakeHttpRequest& request) { return request.body; }

TEST(InetProviderFrameTest, EnvelopeIsLaidOutLineByLine) {
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"  "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
      "<soap:Body>\r\n"
      "<Login xmlns=\"http://kestrune.com/krService/\" >\r\n"
      "<Param>\r\n"
      "<data/></Param>\r\n"
      "</Login>\r\n"
      "</soap:Body>\r\n"
      "</soap:Envelope>";
  // The envelope is built byte for byte: CRLF after each line, two spaces between the namespace
  // declarations, a space before the closing > of the action element, and no CRLF directly after
  // the data.
  EXPECT_EQ(InetProvider::soapEnvelope("Login", "<data/>"), expected);
}

TEST(InetProviderFrameTest, RequestsCarryTheUserAgentUnlessTheyNameOne) {
  // No body means GET, with the default User-Agent as the only header.
  auto plain = InetProvider::requestWithUrl("http://h/x", {}, std::nullopt);
  EXPECT_EQ(plain.method, "GET");
  ASSERT_EQ(plain.headers.size(), 1u);
  EXPECT_EQ(plain.headers[0], (std::pair<std::string, std::string>("User-Agent", "QF4iPhone 1.0")));
  // A body makes it a POST, and a caller's User-Agent replaces the default instead of being added
  // beside it.
  auto own = InetProvider::requestWithUrl("http://h/x", {{"User-Agent", "Mine"}}, Bytes{1});
  EXPECT_EQ(own.method, "POST");
  ASSERT_EQ(own.headers.size(), 1u);
  EXPECT_EQ(own.headers[0].second, "Mine");
}

TEST(InetProviderFrameTest, FindsTheFirstResponseWhereverItIs) {
  auto root = XmlElement::elementWithData(std::string(
      "<a><b><c><response id=\"1\"/></c></b><response id=\"2\"/><soap:Body><response id=\"3\"/></soap:Body></a>"));
  // The first element in document order is found: id 1, even though it is nested deeper than ids 2
  // and 3.
  auto found = InetProvider::findNodeOrChild("response", root);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->getAttribute("id"), "1");
  // A null root and bytes that are not XML both give nullptr.
  EXPECT_EQ(InetProvider::findNodeOrChild("response", nullptr), nullptr);
  EXPECT_EQ(InetProvider::getResponseRoot(Bytes{'n', 'o'}), nullptr);
}

TEST_F(InetProviderTest, LoginStoresTheTokenAddsFavouritesAndStartsTheSession) {
  int statusChanges = 0;
  auto observer = NotificationCenter::defaultCenter().addObserver(HXUserProfile::kStatusChangedNotification, nullptr,
                                                                  [&](const Notification&) { ++statusChanges; });
  auto delegate = std::make_shared<RecordingDelegate>();
  provider_->startLogin(delegate, std::string(FakeOnlineService::kLogin), std::string(FakeOnlineService::kPassword));
  ASSERT_TRUE(delegate->waitForCalls());
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"LoginFinished"});
  EXPECT_EQ(scope_.get().settings->serverToken(), FakeOnlineService::kToken);
  ASSERT_TRUE(profile_->person());
  EXPECT_EQ(profile_->person()->serverId(), 42);
  EXPECT_EQ(profile_->person()->login(), "anna");
  EXPECT_EQ(statusChanges, 1);
  auto& printers = scope_.get().printerList->printers();
  // The favourite returned with the login joins the printer list as an internet printer.
  auto favourite = std::find_if(printers.begin(), printers.end(), [](auto& p) { return p->publicId() == "fav-1"; });
  ASSERT_NE(favourite, printers.end());
  EXPECT_EQ((*favourite)->type(), HXPrinter::kTypeInet);

  // The password went out escaped, inside the data element of the request.
  auto data = fakeService().lastData("Login");
  ASSERT_TRUE(data);
  // An empty xmlns takes the data element out of the action element's default namespace.
  EXPECT_EQ(data->getAttribute("xmlns"), "");
  EXPECT_EQ(data->getAttribute("echo"), "favorites");
  EXPECT_EQ(data->childText("password"), FakeOnlineService::kPassword);
  // A password login sends no token.
  EXPECT_EQ(data->getChild("token"), nullptr);
  EXPECT_TRUE(data->getChild("device_id"));
  // On this platform os_version begins with "Linux ".
  EXPECT_TRUE(data->childText("os_version").value_or("").starts_with("Linux "));
  auto requests = fakeService().requests();
  ASSERT_FALSE(requests.empty());
  // The raw body shows the password XML-escaped, while the parsed childText above reads it back
  // unescaped.
  EXPECT_NE(bodyOf(requests.back()).find("<password>s3cret&amp;&lt;</password>"), std::string::npos);
  // No SOAPAction header is sent.
  EXPECT_EQ(requests.back().header("SOAPAction"), std::nullopt);
}

TEST_F(InetProviderTest, LoginWithoutBothCredentialsSendsTheStoredToken) {
  scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
  auto delegate = std::make_shared<RecordingDelegate>();
  // With the password missing, the login falls back to the stored token and sends no login
  // element.
  provider_->startLogin(delegate, std::string("anna"), std::nullopt);
  ASSERT_TRUE(delegate->waitForCalls());
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"LoginFinished"});
  auto data = fakeService().lastData("Login");
  EXPECT_EQ(data->childText("token"), FakeOnlineService::kToken);
  EXPECT_EQ(data->getChild("login"), nullptr);
}

// Every way a request can fail ends in exactly one error callback with a
// message, and changes no stored state.
TEST_F(InetProviderTest, FailuresEndInOneErrorWithAMessage) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string expected;  // empty: any transport text
  } cases[] = {
      {"refused with message", [] { fakeService().refuse("Login", "Account locked"); }, "Error: Account locked"},
      {"refused without message", [] { fakeService().refuse("Login", std::nullopt); }, "Error: Service reported error"},
      {"malformed reply", [] { fakeService().malform("Login"); }, "Error: Invalid response from service"},
      {"dropped connection", [] { fakeService().hangUp("Login"); }, ""},
      {"wrong password", [] {}, "Error: Wrong login or password"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // reset clears the previous case's refusal, malform or hang-up.
    fakeService().reset();
    c.arrange();
    auto delegate = std::make_shared<RecordingDelegate>();
    provider_->startLogin(delegate, std::string("anna"), std::string("wrong"));
    ASSERT_TRUE(delegate->waitForCalls());
    // settle gives a second callback a chance to arrive before the size check.
    settle();
    ASSERT_EQ(delegate->calls.size(), 1u);
    if (c.expected.empty()) {
      // Transport errors have no fixed text, so only the "Error: " prefix followed by at least one
      // more character is required.
      EXPECT_TRUE(delegate->calls[0].starts_with("Error: ") && delegate->calls[0].size() > 7) << delegate->calls[0];
    } else {
      EXPECT_EQ(delegate->calls[0], c.expected);
    }
    EXPECT_EQ(scope_.get().settings->serverToken(), std::nullopt);
    EXPECT_EQ(profile_->person(), nullptr);
  }
  // No request is left live after all the cases.
  EXPECT_EQ(provider_->liveRequestCount(), 0u);
}

TEST_F(InetProviderTest, SearchSendsItsFieldsAndReadsEveryPrinter) {
  scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
  struct Case {
    std::optional<std::string> keyword;
    bool onlineOnly;
  } cases[] = {{std::nullopt, false}, {std::string(), true}, {std::string("lib<rary"), false}};
  for (auto& c : cases) {
    auto delegate = std::make_shared<RecordingDelegate>();
    provider_->startSearchPrinters(delegate, c.keyword, c.onlineOnly);
    ASSERT_TRUE(delegate->waitForCalls());
    ASSERT_EQ(delegate->calls, std::vector<std::string>{"SearchPrintersFinished"});
    ASSERT_EQ(delegate->printers.size(), 2u);
    EXPECT_EQ(delegate->printers[1]->publicId(), "pub-2");
    auto data = fakeService().lastData("SearchPrinters");
    EXPECT_EQ(data->getAttribute("page-size"), "20");
    EXPECT_EQ(data->hasAttribute("online"), c.onlineOnly);
    // Compared as optionals: an absent keyword sends no element, an empty one sends an empty
    // element, and the escaped one reads back unescaped.
    EXPECT_EQ(data->childText("keyword"), c.keyword);
    EXPECT_EQ(data->childText("fields"), "owner.login,owner.nick,owner.name,title");
  }
}

TEST_F(InetProviderTest, ChangePrintersReadsTheEchoedPrinter) {
  scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
  auto printer = std::make_shared<HXPrinter>();
  printer->setPublicId(std::string("pub-7"));
  auto delegate = std::make_shared<RecordingDelegate>();
  // "like" goes out as the action attribute, and the echoed printer comes back as the delegate's
  // first printer.
  provider_->startChangePrinters(delegate, *printer, "like", true);
  ASSERT_TRUE(delegate->waitForCalls());
  ASSERT_EQ(delegate->calls, std::vector<std::string>{"ChangePrintersFinished"});
  ASSERT_TRUE(delegate->printers[0]);
  EXPECT_EQ(delegate->printers[0]->publicId(), "pub-7");
  auto data = fakeService().lastData("ChangePrinters");
  EXPECT_EQ(data->getAttribute("echo"), "full");
  EXPECT_EQ(data->getAttribute("action"), "like");
}

TEST_F(InetProviderTest, StopCancelsOnlyTheOwnersRequests) {
  scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
  auto job = std::make_shared<RecordingDelegate>();
  auto screen = std::make_shared<RecordingDelegate>();
  provider_->startSearchPrinters(job, std::nullopt, false);
  provider_->startSearchPrinters(screen, std::nullopt, false);
  // stop takes the owner pointer: only the search started for job is cancelled, and its delegate
  // gets no callback.
  provider_->stop(job.get());
  ASSERT_TRUE(screen->waitForCalls());
  // settle lets a late callback to job show up before the test checks that it had none.
  settle();
  EXPECT_TRUE(job->calls.empty());
  EXPECT_EQ(screen->calls, std::vector<std::string>{"SearchPrintersFinished"});
}

TEST_F(InetProviderTest, AccessCodeIsEscapedAndItsDomainRead) {
  struct Case {
    std::string code;
    ValueDict expected;
  } cases[] = {
      {FakeOnlineService::kAccessCode,
       {{"result", Value(std::string("true"))}, {"value", Value(std::string(FakeOnlineService::kBusinessDomain))}}},
      {"unknown", {{"result", Value(std::string("false"))}}},
  };
  // The access-code lookup goes to the host named by this environment variable, which is set here
  // to the service's address.
  ScopedEnv host(OnlineServiceEndpoints::kAccessCodeHostVariable, fakeService().address());
  for (auto& c : cases) {
    std::optional<ValueDict> answer;
    // A known code yields result "true" plus the domain as value; an unknown code yields only
    // result "false".
    provider_->getServerConfigByAccessCode(c.code, [&](const ValueDict& result) { answer = result; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return answer.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(*answer, c.expected);
  }
  auto param = fakeService().lastData("GetAccessCode");
  ASSERT_TRUE(param);
  // The last lookup sent carries the second case's code.
  EXPECT_EQ(param->childText("access-code"), "unknown");
  EXPECT_EQ(fakeService().requests().front().path(), "/krservice.asmx");
}

// Keeps only the middle argument of each alert, the message.
class CapturingAlerts : public AlertDisplay {
 public:
  std::vector<std::string> messages;
  void showAlert(const std::string&, const std::string& message, const std::string&) override {
    messages.push_back(message);
  }
};

TEST_F(InetProviderTest, ADelegateWithoutErrorHandlingGetsAnAlert) {
  auto alerts = std::make_shared<CapturingAlerts>();
  // Routes Utils alerts to the capture; the display is reset to nullptr at the end of the test.
  Utils::setAlertDisplay(alerts);
  // The indicator is turned on first so the test can see the failed request turn it off.
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  fakeService().refuse("PasswordReminder", "No such mail");
  // A plain InetProviderDelegate is used here as the delegate without error handling, so the
  // refusal text has to surface as an alert.
  auto silent = std::make_shared<InetProviderDelegate>();
  provider_->startBusinessPrinterPasswordRecovery(silent, "a@b.test");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !alerts->messages.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(alerts->messages, std::vector<std::string>{"No such mail"});
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  Utils::setAlertDisplay(nullptr);
}

}  // namespace
}  // namespace quorlane::test
