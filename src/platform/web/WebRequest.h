#pragma once
// A request a web view is about to load, as its navigation delegate sees it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorlane::web {

struct WebRequest {
  std::string url;
  std::string method = "GET";
  std::map<std::string, std::string> headers;
  std::vector<uint8_t> body;  // the POST body, empty for other methods
  bool isMainFrame = true;
};

// What started a navigation.
enum class NavigationType { LinkClicked, FormSubmitted, Reload, Other };

}  // namespace quorlane::web
