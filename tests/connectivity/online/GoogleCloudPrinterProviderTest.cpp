#include "connectivity/online/GoogleCloudPrinterProvider.h"

#include <gtest/gtest.h>

#include "app/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "printing/model/HXGooglePrinter.h"
#include "printing/settings/Settings.h"
#include "support/FakeCloudPrintService.h"

namespace quorlane::test {
namespace {

using namespace std::chrono_literals;

TestCertificates& certificates() {
  static auto* made = new TestCertificates();
  return *made;
}

FakeCloudPrintService& cloud() {
  static auto* service = new FakeCloudPrintService(certificates());
  return *service;
}

class GoogleCloudPrinterProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(certificates().valid()) << certificates().error();
    scope_.get().settings = std::make_shared<Settings>();
    scope_.get().settings->setGoogleAccessToken(std::string(FakeCloudPrintService::kAccessToken));
    cloud().setNoPrinterDetails(false);
    cloud().setRefuseSubmissions(false);
  }

  template <class Done>
  void wait(const Done& done) {
    ASSERT_TRUE(RunLoop::main().runUntil(done, 10s));
  }

  ScopedGlobals scope_;
  GoogleCloudPrinterProvider provider_{cloud().url(), certificates().caFile()};
};

TEST_F(GoogleCloudPrinterProviderTest, SearchListsTheWellFormedPrintersAndTheUser) {
  std::optional<std::vector<std::shared_ptr<HXGooglePrinter>>> printers;
  std::optional<std::string> user;
  bool done = false;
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
  EXPECT_EQ(cloud().requests().back().body, "printerid=gp-1&use_cdd=true");

  cloud().setNoPrinterDetails(true);
  std::optional<std::string> error;
  provider_.getPrinterById("gp-1", [&](auto e, auto) { error = e.value_or("no error"); });
  wait([&] { return error.has_value(); });
  EXPECT_EQ(error, "Unexpected response");
}

TEST_F(GoogleCloudPrinterProviderTest, SubmissionIsAMultipartUploadWithTheTicket) {
  std::optional<std::optional<std::string>> result;
  provider_.submitPrintJobForPrinter("gp-1", "Document from mobile device", Bytes{'%', 'P', 'D', 'F'},
                                     "application/pdf", "document.pdf", 2, [&](auto error) { result = error; });
  wait([&] { return result.has_value(); });
  EXPECT_EQ(*result, std::nullopt);
  auto submission = cloud().submissions().back();
  const std::string boundary = GoogleCloudPrinterProvider::kBoundary;
  EXPECT_EQ(submission.contentType, "multipart/form-data; boundary=" + boundary);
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
         static GoogleCloudPrinterProvider untrusting(cloud().url(), "/etc/ssl/certs/ca-certificates.crt");
         untrusting.getPrinters([done](auto error, auto, auto) { done(error); });
       },
       ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    std::optional<std::optional<std::string>> result;
    c.run([&](std::optional<std::string> error) { result = error; });
    wait([&] { return result.has_value(); });
    ASSERT_TRUE(*result);
    if (c.expected.empty()) {
      EXPECT_FALSE((*result)->empty());
    } else {
      EXPECT_EQ(**result, c.expected);
    }
  }
}

}  // namespace
}  // namespace quorlane::test
