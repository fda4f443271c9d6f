// Every online service client against a service that accepts and never says
// a word, and against one that reads and answers a byte at a time: each
// request ends with an error within the HTTP client's limits, the dribble
// buying it no time. The services' addresses are settings, so each points at
// the misbehaving peer; time passes on a virtual clock while the peer drips in
// real time.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/promo/VNTPromoConfig.h"
#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/WallClockWait.h"
#include "platform/foundation/http/HttpRequest.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/google/GoogleService.h"
#include "platform/kits/onedrive/LiveConnectClient.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/kits/signin/ServiceCall.h"
#include "support/MisbehavingPeer.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Mode = test::MisbehavingPeer::Mode;
using Outcome = std::shared_ptr<std::optional<std::string>>;

// Hears how a OneDrive sign-in's token exchange ended.
struct OneDriveListener : kits::LiveConnectDelegate {
  explicit OneDriveListener(Outcome o) : outcome(std::move(o)) {}
  // (Restoring a sign-in that was never kept ends as Unknown at once.)
  void authCompleted_session_userState(kits::LiveConnectSessionStatus status,
                                       const std::optional<std::string>&) override {
    if (status == kits::LiveConnectSessionStatus::Connected) *outcome = "signed in";
  }
  void authFailed_userState(const std::string& error, const std::optional<std::string>&) override {
    *outcome = error.empty() ? "failed" : error;
  }
  void liveOperationSucceeded(kits::LiveOperation&) override {}
  void liveOperationFailed_operation(const std::string&, kits::LiveOperation&) override {}
  void liveDownloadOperationProgressed(uint64_t, kits::LiveOperation&) override {}
  Outcome outcome;
};

// Starts one client's request against `url`; the outcome is set, with the
// error text or "answered", when the request ends. What it returns keeps the
// request alive.
using Start = std::function<std::shared_ptr<void>(const std::string& url, Outcome outcome)>;

TEST(MisbehavingServiceTest, EveryServiceRequestEndsWithAnErrorWithinItsTimeOut) {
  ScopedGlobals scope;
  scope.get().settings = std::make_shared<Settings>();
  scope.get().settings->setGoogleAccessToken("token");
  auto report = [](Outcome outcome) {
    return [outcome](const std::optional<std::string>& error) { *outcome = error.value_or("answered"); };
  };
  // The limits' settings, shortened (their defaults: 60 s idle, 120 s whole).
  test::ScopedEnv idle{"QUORLANE_HTTP_IDLE_SECONDS", "10"};
  test::ScopedEnv whole{"QUORLANE_HTTP_REPLY_SECONDS", "20"};
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(defaultResponseLimit());
  ASSERT_EQ(limit, std::chrono::seconds(20));
  struct Case {
    const char* client;
    const char* variable;  // the setting that holds the service's address
    Start start;
    int attempts;  // a failed request is tried this often
  } cases[] = {
      {"Drive and Gmail", kits::GoogleService::kApiUrlVariable,
       [&](const std::string&, Outcome outcome) -> std::shared_ptr<void> {
         auto service = std::make_shared<kits::GoogleService>();
         service->setAuthorizer("token");
         service->setRetryEnabled(true);
         auto ticket = service->executeQuery(
             "/drive/v3/files", [outcome](const nlohmann::json&, const std::optional<std::string>& error) {
               *outcome = error.value_or("answered");
             });
         return std::make_shared<std::pair<decltype(service), decltype(ticket)>>(service, ticket);
       },
       1 + kits::ServiceCall::kRetries},
      {"Dropbox", kits::DropboxClient::kApiUrlVariable,
       [&](const std::string&, Outcome outcome) -> std::shared_ptr<void> {
         return kits::DropboxClient::shared().listFolder(
             "", [outcome](const std::vector<nlohmann::json>&, const std::optional<kits::DropboxError>& error) {
               *outcome = error ? error->description : "answered";
             });
       },
       1},
      {"OneDrive", kits::LiveConnectClient::kTokenUrlVariable,
       [&](const std::string&, Outcome outcome) -> std::shared_ptr<void> {
         auto listener = std::make_shared<OneDriveListener>(outcome);
         auto client = kits::LiveConnectClient::create(listener);
         auto state = kits::urlParameter(client->beginAuthorization({}).value_or(""), "state").value_or("");
         client->handleRedirectURL(std::string(kits::LiveConnectClient::kRedirectURI) + "?code=abc&state=" + state);
         return std::make_shared<std::pair<decltype(listener), decltype(client)>>(listener, client);
       },
       1 + kits::ServiceCall::kRetries},
      {"Google printers", GoogleCloudPrinterProvider::kServiceUrlVariable,
       [&](const std::string& url, Outcome outcome) -> std::shared_ptr<void> {
         auto provider = std::make_shared<GoogleCloudPrinterProvider>(url, std::filesystem::path());
         provider->getPrinters([outcome](std::optional<std::string> error, auto, auto) {
           *outcome = error.value_or("answered");
         });
         return provider;
       },
       1},
      {"promotion configuration", VNTPromoConfig::kOriginVariable,
       [&](const std::string&, Outcome outcome) -> std::shared_ptr<void> {
         auto config = VNTPromoConfig::create();
         config->fetchConfing(report(outcome));
         return config;
       },
       1},
  };
  for (auto& c : cases) {
    for (auto mode : {Mode::Silent, Mode::Drip}) {
      SCOPED_TRACE(std::string(c.client) + " " + test::MisbehavingPeer::name(mode));
      ScopedVirtualClock clock;
      test::MisbehavingPeer peer(mode, test::MisbehavingPeer::kHttpOpening, 5ms);
      test::ScopedEnv address(c.variable, peer.url());
      auto outcome = std::make_shared<std::optional<std::string>>();
      auto running = c.start(peer.url(), outcome);
      ASSERT_TRUE(test::waitFor([&] { return peer.connections() >= 1; }));
      // Each attempt has the limit, and a retry waits a moment first.
      const auto bound = c.attempts * (limit + 1s);
      auto waited = 0s;
      while (!outcome->has_value() && waited <= bound + 5s) {
        test::passTimeWithPeer(1s);
        waited += 1s;
      }
      ASSERT_TRUE(outcome->has_value()) << "still running after " << waited.count() << " s";
      EXPECT_NE(**outcome, "answered");
      EXPECT_NE(**outcome, "signed in");
      EXPECT_LE(waited, bound);
      EXPECT_EQ(peer.connections(), c.attempts);
      if (mode == Mode::Drip) {
        EXPECT_GT(peer.bytesSent(), 0u);
      }
    }
  }
}

}  // namespace
}  // namespace quorlane
