// The signer against the published examples: RFC 5849's and Twitter's.

#include "sources/twitter/OAuth.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/util/Utils.h"
#include "sources/twitter/TwitterEndpoints.h"

namespace quorlane {
namespace {

// The header's items, values as written (still encoded).
std::map<std::string, std::string> headerItems(const std::string& header) {
  std::map<std::string, std::string> items;
  EXPECT_TRUE(header.starts_with("OAuth "));
  std::string rest = header.substr(6);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find(", ", start);
    std::string item = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t equals = item.find("=\"");
    if (equals != std::string::npos) items[item.substr(0, equals)] = item.substr(equals + 2, item.size() - equals - 3);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return items;
}

class OAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(TwitterEndpoints::kConsumerKeyVariable, "xvz1evFS4wEEPTGEFPHBog", 1);
    setenv(TwitterEndpoints::kConsumerSecretVariable, "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw", 1);
    setenv(TwitterEndpoints::kCallbackVariable, "http://callback.test/done", 1);
    OAuth::setNonceSource([] { return std::string("kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg"); });
    OAuth::setTimestampSource([] { return int64_t(1318622958); });
  }
  void TearDown() override {
    OAuth::setNonceSource(nullptr);
    OAuth::setTimestampSource(nullptr);
    unsetenv(TwitterEndpoints::kConsumerKeyVariable);
    unsetenv(TwitterEndpoints::kConsumerSecretVariable);
    unsetenv(TwitterEndpoints::kCallbackVariable);
  }
};

TEST_F(OAuthTest, ReproducesTwittersDocumentedSignature) {
  const std::string url = "https://api.twitter.com/1.1/statuses/update.json";
  const OAuth::Parameters params = {{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"},
                                    {"include_entities", "true"}};
  auto items = headerItems(OAuth::getOAuthHeaderForUrl(url, params, "POST",
                                                       "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb",
                                                       "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"));
  EXPECT_EQ(items["oauth_signature"], "hCtSmYh%2BiHYCEqBWrE7C7hYmtUk%3D");
  EXPECT_EQ(items["oauth_consumer_key"], "xvz1evFS4wEEPTGEFPHBog");
  EXPECT_EQ(items["oauth_token"], "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb");
  EXPECT_EQ(items["oauth_version"], "1.0");
  EXPECT_EQ(items.size(), 7u) << "only oauth_ parameters travel in the header";
  EXPECT_FALSE(items.contains("status"));
  EXPECT_FALSE(items.contains("oauth_callback"));

  OAuth::Parameters all = params;
  for (const auto& [key, value] : items) {
    if (key != "oauth_signature") all[key] = value;
  }
  // A space is encoded once in the parameter and again inside the base string.
  EXPECT_EQ(OAuth::signatureBaseString("POST", url, all),
            "POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26"
            "oauth_consumer_key%3Dxvz1evFS4wEEPTGEFPHBog%26oauth_nonce%3DkYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg%26"
            "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1318622958%26oauth_token%3D370773112-"
            "GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb%26oauth_version%3D1.0%26status%3DHello%2520Ladies%2520%252B%2520"
            "Gentlemen%252C%2520a%2520signed%2520OAuth%2520request%2521");
}

TEST_F(OAuthTest, ReproducesRfc5849Examples) {
  // Section 1.2: the photo request, built from its parameters.
  const OAuth::Parameters photos = {{"file", "vacation.jpg"},
                                    {"size", "original"},
                                    {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                                    {"oauth_token", "nnch734d00sl2jdk"},
                                    {"oauth_signature_method", "HMAC-SHA1"},
                                    {"oauth_timestamp", "137131202"},
                                    {"oauth_nonce", "chapoH"}};
  const std::string base = OAuth::signatureBaseString("GET", "http://photos.example.net/photos", photos);
  EXPECT_EQ(base,
            "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03%26"
            "oauth_nonce%3DchapoH%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131202%26"
            "oauth_token%3Dnnch734d00sl2jdk%26size%3Doriginal");
  EXPECT_EQ(OAuth::signature(base, "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"), "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
  // Section 3.4.1.1: the published base string with repeated and encoded names.
  EXPECT_EQ(OAuth::signature("POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D"
                             "%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce"
                             "%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26"
                             "oauth_token%3Dkkk9d7dh3k39sjv7",
                             "j49sk3j29djd", "dh893hdasih9"),
            "r6/TJjbCOr97/+UU0NsvSne7s5g=");
}

TEST_F(OAuthTest, TokenAndCallbackFollowTheRequest) {
  struct Case {
    std::string url;
    OAuth::Parameters params;
    std::optional<std::string> token;
    bool callback;
    std::optional<std::string> headerToken;
  } cases[] = {
      {"https://api.test/oauth/request_token", {}, std::nullopt, true, std::nullopt},
      {"https://api.test/oauth/access_token", {{"oauth_token", "req"}, {"oauth_verifier", "v"}}, std::nullopt, false,
       "req"},
      {"https://api.test/1.1/statuses/update.json", {{"status", "hi"}}, "acc", false, "acc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto items = headerItems(OAuth::getOAuthHeaderForUrl(c.url, c.params, "POST", c.token, std::nullopt));
    EXPECT_EQ(items.contains("oauth_callback"), c.callback);
    if (c.callback) {
      EXPECT_EQ(items["oauth_callback"], "http%3A%2F%2Fcallback.test%2Fdone");
    }
    EXPECT_EQ(items.contains("oauth_token") ? std::optional(items["oauth_token"]) : std::nullopt, c.headerToken);
    EXPECT_EQ(items.contains("oauth_verifier"), c.params.contains("oauth_verifier"));

    // Without a token secret the key ends with "&".
    OAuth::Parameters all = c.params;
    for (const auto& [key, value] : items) {
      if (key != "oauth_signature") all[key] = key == "oauth_callback" ? "http://callback.test/done" : value;
    }
    auto expected = OAuth::signature(OAuth::signatureBaseString("POST", c.url, all),
                                     "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw", "");
    EXPECT_EQ(items["oauth_signature"], Utils::RFC3986EncodeString(expected));
  }
}

}  // namespace
}  // namespace quorlane
