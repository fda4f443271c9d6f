/*
 * Serves the social network's Graph requests and generated PNG files from fixed album data, behind
 * a sign-in page whose grant puts the token in the redirect's fragment. handle() answers
 * "/images/" without any token and "/graph/" only with an "OAuth" header, then graph() answers by
 * the path after "/graph/". Every picture address in a reply points back at this server's
 * "/images/", so following one stays on loopback.
 */
#include "support/FakeFacebook.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"

namespace quorlane::test {

namespace {

// Splits the part after the first '?' on '&' and percent-decodes each value with curl; pairs
// without '=' are dropped, keys stay as written and a repeated key keeps its last value. For
// "?a=1&b=x%26y&c" it gives a="1" and b="x&y".
std::map<std::string, std::string> queryOf(const std::string& target) {
  std::map<std::string, std::string> query;
  auto mark = target.find('?');
  if (mark == std::string::npos) return query;
  std::string rest = target.substr(mark + 1);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('&', start);
    if (end == std::string::npos) end = rest.size();
    std::string pair = rest.substr(start, end - start);
    auto equals = pair.find('=');
    if (equals != std::string::npos) {
      int length = 0;
      char* value = curl_easy_unescape(nullptr, pair.c_str() + equals + 1, int(pair.size() - equals - 1), &length);
      query[pair.substr(0, equals)] = std::string(value, size_t(length));
      curl_free(value);
    }
    start = end + 1;
  }
  return query;
}

FakeHttpResponse json(const nlohmann::json& body, int status = 200) {
  FakeHttpResponse response;
  response.status = status;
  response.contentType = "application/json";
  response.body = body.dump();
  return response;
}

FakeHttpResponse graphError(const std::string& message) {
  // Shaped as a Graph error object, always with status 400 and code 100.
  return json({{"error", {{"message", message}, {"type", "GraphMethodException"}, {"code", 100}}}}, 400);
}

// A 404 with no content type and an empty body.
FakeHttpResponse notFound() {
  FakeHttpResponse response;
  response.status = 404;
  return response;
}

struct Album {
  const char* id;
  const char* name;
  int photos;
};
// Big's 501 photos exceed the default page of 25, so its photo replies carry a "next" link;
// Broken's photos always answer a Graph error.
constexpr Album kAlbums[] = {{"a-holidays", "Holidays", 3}, {"a-empty", "Empty", 0}, {"a-big", "Big", 501},
                             {"a-broken", "Broken", 2}};

}  // namespace

FakeFacebook::FakeFacebook(const TestCertificates& certificates)
    : signInPage_([](const FakeHttpRequest& dialog, bool granted) {
        auto query = queryOf(dialog.target);
        // Granting puts the token in the fragment; cancelling puts the error in the query.
        return granted ? query["redirect_uri"] + "#access_token=" + kAccessToken + "&expires_in=5183999"
                       : query["redirect_uri"] + "?error=access_denied&error_reason=user_denied";
      }),
      server_([this](const FakeHttpRequest& request) { return handle(request); }, certificates.serverIdentity()) {}

std::string FakeFacebook::imageUrl(int width, int height) const {
  return url() + "/images/" + std::to_string(width) + "x" + std::to_string(height) + ".png";
}

FakeHttpResponse FakeFacebook::handle(const FakeHttpRequest& request) {
  const std::string path = request.path();
  if (path.starts_with("/images/")) {
    int width = 0, height = 0;
    // Both numbers must parse, else 404; the PNG is encoded afresh on each request.
    if (std::sscanf(path.c_str(), "/images/%dx%d.png", &width, &height) != 2) return notFound();
    gfx::Image image = gfx::Image::create(width, height);
    auto bytes = gfx::PngCodec::encode(image);
    FakeHttpResponse response;
    response.contentType = "image/png";
    response.body.assign(bytes.begin(), bytes.end());
    return response;
  }
  if (path.starts_with("/graph/")) {
    // The Graph routes want "OAuth " before the token, not "Bearer ".
    if (request.header("Authorization") != "OAuth " + std::string(kAccessToken)) {
      return graphError("Invalid OAuth access token.");
    }
    // substr(7) drops the seven characters of "/graph/", so "/graph/me/albums" becomes
    // "me/albums".
    return graph(path.substr(7), request);
  }
  return notFound();
}

FakeHttpResponse FakeFacebook::graph(const std::string& path, const FakeHttpRequest& request) {
  auto query = queryOf(request.target);
  if (path == "me") {
    return json({{"id", "1001"}, {"name", kUserName}, {"picture", {{"data", {{"url", imageUrl(100, 100)}}}}}});
  }
  if (path == "me/albums") {
    // The album list waits here while the test holds albumsGate_, before any data is built.
    albumsGate_.pass();
    nlohmann::json data = nlohmann::json::array();
    for (const auto& album : kAlbums) {
      data.push_back({{"id", album.id},
                      {"name", album.name},
                      {"photo_count", album.photos},
                      {"cover_photo", {{"id", std::string("cover-") + album.id}}}});
    }
    return json({{"data", data}});
  }
  // Any path starting "cover-" answers a 40x30 picture, whatever album id follows.
  if (path.starts_with("cover-")) return json({{"id", path}, {"picture", imageUrl(40, 30)}});
  for (const auto& album : kAlbums) {
    if (path != std::string(album.id) + "/photos") continue;
    if (std::string(album.id) == "a-broken") return graphError(kGraphErrorMessage);
    // Without a "limit" parameter a page has 25 photos; Holidays with limit 2 gives photos 0 and 1
    // and a "next" link, since 3 > 2.
    const int limit = query.count("limit") ? std::stoi(query["limit"]) : 25;
    nlohmann::json data = nlohmann::json::array();
    // Photo i is (10 + i) pixels wide, so a test can tell the photos apart.
    for (int i = 0; i < std::min(limit, album.photos); ++i) {
      data.push_back({{"id", std::string(album.id) + "-" + std::to_string(i)},
                      {"picture", imageUrl(10 + i, 8)},
                      {"images", nlohmann::json::array({{{"source", imageUrl(10 + i, 20)}, {"width", 10 + i}},
                                                        {{"source", imageUrl(5, 5)}, {"width", 5}}})}});
    }
    nlohmann::json reply = {{"data", data}};
    if (album.photos > limit) reply["paging"] = {{"next", graphUrl() + path + "?after=page2"}};
    return json(reply);
  }
  return graphError("Unknown path " + path);
}

}  // namespace quorlane::test
