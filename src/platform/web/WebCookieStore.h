#pragma once
// The web engine's cookies, shared by every web view of the process.

#include <optional>
#include <string>
#include <vector>

namespace quorlane::web {

struct WebCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
  double expires = -1;  // seconds since 1970; negative: ends with the program
  bool secure = false;
  bool httpOnly = false;
};

class WebCookieStore {
 public:
  // Every cookie the engine holds; empty when it cannot run.
  static std::vector<WebCookie> cookies();
  // False, with `error` set, when the engine refused the cookie.
  static bool setCookie(const WebCookie& cookie, std::string* error = nullptr);
  // Removes the cookies of `domain` and its subdomains; answers how many.
  static int deleteCookies(const std::string& domain);
};

}  // namespace quorlane::web
