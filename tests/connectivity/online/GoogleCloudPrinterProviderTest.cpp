/*
 * Tests drive GoogleCloudPrinterProvider against the cloud() print service over TLS, using the
 * certificates() CA file, and then drive GoogleJobSender on top of that provider. The fixture's
 * SetUp resets the shared settings and the service's two switches. Every provider call answers
 * through a completion on the main RunLoop, so wait() spins that loop for up to ten seconds. The
 * provider tests check the search, lookup and multipart submission requests, and how failures
 * reach the completion as error text. The sender fixture adds a selected Google printer with two
 * copies and a print manager, and checks that a job is one PDF, needs a stored sign-in, and ends
 * once when stopped.
 */
#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "connectivity/senders/GoogleJobSender.h"

#include <gtest/gtest.h>

#include "connectivity/online/OnlineWorld.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/graphics/PdfPage.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/security/PasswordStore.h"
#include "printing/model/HXGooglePrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/FakeCloudPrintService.h"
#include "support/TempDir.h"

namespace quorlane::test {
namespace {

using namespace std::chrono_literals;

class GoogleCloudPrinterProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed certificate setup stops the test here, with its error text, before any TLS request
    // is made.
    ASSERT_TRUE(certificates().valid()) << certificates().error();
    // Fresh Settings on every SetUp call; FailuresReachTheCompletion calls SetUp again before each
    // case so that one case's arrange step is undone for the next.
    scope_.get().settings = std::make_shared<Settings>();
    scope_.get().settings->setGoogleAccessToken(std::string(FakeCloudPrintService::kAccessToken));
    // Both service switches are turned off again because individual tests and failure cases turn
    // them on.
    cloud().setNoPrinterDetails(false);
    cloud().setRefuseSubmissions(false);
  }

  template <class Done>
  void wait(const Done& done) {
    // A completion that never fires fails the test after ten seconds instead of hanging it.
    ASSERT_TRUE(RunLoop::main().runUntil(done, 10s));
  }

  ScopedGlobals scope_;
  // Declared after scope_, so it is built after it; its CA file is certificates().caFile(), which
  // the untrusted-certificate case swaps for the system bundle.
  GoogleCloudPrinterProvider provider_{cloud().url(), certificates().caFile()};
};

TEST_F(GoogleCloudPrinterProviderTest, SearchListsTheWellFormedPrintersAndTheUser) {
  std::optional<std::vector<std::shared_ptr<HXGooglePrinter>>> printers;
  std::optional<std::string> user;
  bool done = false;
  // The completion receives an optional error, the printer list and the account name; all three
  // are captured so the asserts can run once the loop returns.
  provider_.getPrinters([&](auto error, auto list, auto account) {
    EXPECT_EQ(error, std::nullopt);
    printers = list;
    user = account;
    done = true;
  });
  wait([&] { return done; });
  ASSERT_TRUE(printers);
  ASSERT_EQ(printers->size(), 2u) << "the element that is no object is skipped";
  EXPECT_EQ((*printers)[0]->printerId(), "gp-1");
  EXPECT_EQ((*printers)[0]->name(), "Home Inkjet");
  EXPECT_EQ((*printers)[0]->printerDescription(), "Study");
  EXPECT_EQ((*printers)[1]->printerId(), std::nullopt) << "a number is not an id";
  EXPECT_EQ(user, "anna@example.test");
  // The last recorded request is the search; its target ends in a bare question mark, so it
  // carries an empty query string.
  auto request = cloud().requests().back();
  EXPECT_EQ(request.target, "/cloudprint/search?");
  EXPECT_EQ(request.header("User-Agent"), "QF4iPhone 1.0");
}

TEST_F(GoogleCloudPrinterProviderTest, OnePrinterCarriesItsMediaSizes) {
  std::shared_ptr<HXGooglePrinter> printer;
  bool done = false;
  provider_.getPrinterById("gp-1", [&](auto error, auto found) {
    EXPECT_EQ(error, std::nullopt);
    printer = found;
    done = true;
  });
  wait([&] { return done; });
  ASSERT_TRUE(printer);
  ASSERT_EQ(printer->mediaSize().size(), 2u);
  // The lookup posts the printer id and use_cdd=true as a form-encoded body.
  EXPECT_EQ(cloud().requests().back().body, "printerid=gp-1&use_cdd=true");

  // With printer details withheld, the reply lacks what the provider needs, and the completion
  // must report "Unexpected response" rather than succeed.
  cloud().setNoPrinterDetails(true);
  std::optional<std::string> error;
  // value_or turns a missing error into text, so the wait below also ends on an unexpected
  // success, which the EXPECT then rejects.
  provider_.getPrinterById("gp-1", [&](auto e, auto) { error = e.value_or("no error"); });
  wait([&] { return error.has_value(); });
  EXPECT_EQ(error, "Unexpected response");
}

TEST_F(GoogleCloudPrinterProviderTest, SubmissionIsAMultipartUploadWithTheTicket) {
  // Nested optional: the outer level says the completion ran, the inner one is its error, so a
  // success (inner nullopt) is told apart from a completion not yet called.
  std::optional<std::optional<std::string>> result;
  provider_.submitPrintJobForPrinter("gp-1", "Document from mobile device", Bytes{'%', 'P', 'D', 'F'},
                                     "application/pdf", "document.pdf", 2, [&](auto error) { result = error; });
  wait([&] { return result.has_value(); });
  EXPECT_EQ(*result, std::nullopt);
  auto submission = cloud().submissions().back();
  // Parts are framed by the provider's own kBoundary, so the expected body is built from that
  // constant rather than from a literal.
  const std::string boundary = GoogleCloudPrinterProvider::kBoundary;
  EXPECT_EQ(submission.contentType, "multipart/form-data; boundary=" + boundary);
  // Expected part order: printerid, title, ticket, contentType, then the file part last with its
  // filename. The ticket is JSON whose copies count is the 2 passed above. Each part ends in CRLF,
  // and the body closes with the boundary followed by "--".
  const std::string expected =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"printerid\"\r\nContent-Type: text/plain\r\n\r\n" +
      "gp-1\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"title\"\r\nContent-Type: text/plain\r\n\r\n" +
      "Document from mobile device\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"ticket\"\r\nContent-Type: text/plain\r\n\r\n" +
      "{ \"version\": \"1.0\", \"print\": { \"copies\": {\"copies\": 2} } }\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"contentType\"\r\nContent-Type: text/plain\r\n\r\n" +
      "application/pdf\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"content\"; filename=\"document.pdf\"\r\n" +
      "Content-Type: application/pdf\r\n\r\n%PDF\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(submission.body, expected);

  // A part without a content type has no Content-Type line.
  auto body = GoogleCloudPrinterProvider::multipartBody({MultipartParam("x", std::nullopt, std::nullopt, {'1'})});
  EXPECT_EQ(std::string(body.begin(), body.end()),
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--" + boundary + "--\r\n");
}

TEST_F(GoogleCloudPrinterProviderTest, FailuresReachTheCompletion) {
  // Each case arranges a failure, runs one provider call wired to the shared completion, and names
  // the error text it expects.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void(GoogleCloudPrinterProvider::ErrorCompletion)> run;
    std::string expected;  // empty: any text
  } cases[] = {
      {"refused inside the reply", [] { cloud().setRefuseSubmissions(true); },
       [this](auto done) { provider_.submitPrintJobForPrinter("gp-1", "t", {}, "application/pdf", "d.pdf", 1, done); },
       "Printer is offline"},
      {"no token", [this] { scope_.get().settings->setGoogleAccessToken(std::nullopt); },
       [this](auto done) { provider_.submitPrintJobForPrinter("gp-1", "t", {}, "application/pdf", "d.pdf", 1, done); },
       "User credentials required"},
      {"untrusted certificate", [] {},
       [](auto done) {
         // Function-local static, so this provider outlives run() while its request is still
         // pending; the system CA bundle is expected not to accept the test server, and only a
         // non-empty error is required.
         static GoogleCloudPrinterProvider untrusting(cloud().url(), "/etc/ssl/certs/ca-certificates.crt");
         untrusting.getPrinters([done](auto error, auto, auto) { done(error); });
       },
       ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Re-running SetUp before each case undoes the previous case's refusal switch or cleared
    // token.
    SetUp();
    c.arrange();
    std::optional<std::optional<std::string>> result;
    c.run([&](std::optional<std::string> error) { result = error; });
    wait([&] { return result.has_value(); });
    // Every case must report an error; an inner nullopt fails here.
    ASSERT_TRUE(*result);
    if (c.expected.empty()) {
      EXPECT_FALSE((*result)->empty());
    } else {
      EXPECT_EQ(**result, c.expected);
    }
  }
}

// Adds a print manager and a selected, online Google printer to the globals so that a
// GoogleJobSender can run a whole job.
class GoogleJobSenderTest : public GoogleCloudPrinterProviderTest {
 protected:
  void SetUp() override {
    GoogleCloudPrinterProviderTest::SetUp();
    auto& g = scope_.get();
    // No access token in the settings: a job can only succeed by renewing one from the stored
    // sign-in, and the PDF test then checks that the renewed token was written back.
    g.settings->setGoogleAccessToken(std::nullopt);
    g.printerList = std::make_shared<HXPrinterList>();
    g.printManager = manager_;
    auto printer = std::make_shared<HXPrinter>();
    printer->setType(HXPrinter::kTypeGoogle);
    printer->setPublicId(std::string("gp-1"));
    printer->setOnline(true);
    g.printerList->addPrinter(printer);
    g.printerList->setSelectedPrinter(printer);
    // Two copies in the printer's profile; the job test looks for this count in the submitted
    // ticket.
    printer->profile()->setCopies(2);
    // Signing out makes every test start without a previous sign-in; signIn() stores one when a
    // test needs it.
    kits::GoogleSignIn::sharedInstance().signOut();
  }

  std::shared_ptr<GoogleJobSender> start(int64_t pages) {
    auto& g = scope_.get();
    // The sender gets its own provider rather than provider_, plus the same printer list and
    // settings that SetUp filled.
    auto sender = std::make_shared<GoogleJobSender>(
        std::make_shared<GoogleCloudPrinterProvider>(cloud().url(), certificates().caFile()), g.printerList,
        g.settings);
    // startJob asks the sender for the given number of pages; the manager records the end and any
    // failure.
    test::startJob(*sender, pages);
    return sender;
  }

  // The authorization an earlier sign-in on the Google printers screen kept,
  // which the sender renews without the user.
  bool signIn() {
    auto& google = kits::GoogleSignIn::sharedInstance();
    // Stores the refresh token under the sign-in kit's password service and client id, and counts
    // as success only if the kit then reports a previous sign-in.
    return security::PasswordStore::shared().setPassword(FakeCloudPrintService::kRefreshToken,
                                                         kits::GoogleSignIn::kPasswordService, google.clientId()) &&
           google.hasPreviousSignIn();
  }

  // Points the sign-in kit's token renewal at the service's token URL and makes it trust the test
  // CA file.
  ScopedEnv tokenUrl_{kits::GoogleSignIn::kTokenUrlVariable, cloud().tokenUrl()};
  ScopedEnv caFile_{kits::GoogleSignIn::kCaFileVariable, certificates().caFile().string()};
  std::shared_ptr<TestPrintManager> manager_ = std::make_shared<TestPrintManager>();
};

TEST_F(GoogleJobSenderTest, JobIsOnePdfOfItsPagesWithTheCopiesInTheTicket) {
  ASSERT_TRUE(signIn());
  size_t before = cloud().submissions().size();
  // Every page of the job is 30 by 40, which is checked on the third page of the PDF.
  manager_->width = 30;
  manager_->height = 40;
  auto sender = start(3);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, std::nullopt);
  EXPECT_EQ(manager_->ends, 1);
  ASSERT_EQ(cloud().submissions().size(), before + 1);
  const std::string body = cloud().submissions().back().body;
  EXPECT_NE(body.find("{\"copies\": 2}"), std::string::npos);
  // The PDF is cut from its %PDF header through the last %%EOF; the + 5 below keeps the five
  // characters of that marker.
  auto start = body.find("%PDF");
  auto end = body.rfind("%%EOF");
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos);
  auto document = gfx::PdfDocument::openData(std::vector<uint8_t>(body.begin() + start, body.begin() + end + 5));
  ASSERT_TRUE(document);
  ASSERT_EQ(document->pageCount(), 3);
  EXPECT_EQ(document->page(2)->size().width, 30);
  EXPECT_EQ(document->page(2)->size().height, 40);
  // The renewed access token is now in the settings, while the refresh token stays out of them.
  EXPECT_EQ(scope_.get().settings->googleAccessToken(), FakeCloudPrintService::kAccessToken);
  EXPECT_EQ(scope_.get().settings->googleRefreshToken(), std::nullopt) << "no refresh token in the settings file";
}

TEST_F(GoogleJobSenderTest, WithoutASignInNothingIsSent) {
  size_t before = cloud().requests().size();
  start(1);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, "Google user is not authorized");
  // Request count unchanged: without a sign-in the sender fails before contacting the service.
  EXPECT_EQ(cloud().requests().size(), before);
}

TEST_F(GoogleJobSenderTest, StopEndsTheJobOnceAndSubmitsNothing) {
  ASSERT_TRUE(signIn());
  size_t before = cloud().submissions().size();
  std::shared_ptr<GoogleJobSender> sender;
  manager_->onRequest = [&](const TestPrintManager::Request& request) {
    // Stops the job when the manager is asked for page 2, before anything is submitted.
    if (std::get<0>(request) == 2) sender->stop();
  };
  sender = start(3);
  ASSERT_TRUE(manager_->waitForEnd());
  // Runs the loop for another 300 ms with a condition that never holds, so a late second end or a
  // late submission would still be counted.
  RunLoop::main().runUntil([] { return false; }, 300ms);
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->failure, "Stopped");
  EXPECT_EQ(cloud().submissions().size(), before);
}

}  // namespace
}  // namespace quorlane::test
