#pragma once
// The product's web site: the help page, the download page a recommendation
// links to. Its origin is a deployment value the environment can replace.

#include <string>

namespace quorlane {

class ProductSite {
 public:
  static constexpr const char* kOriginVariable = "QUORLANE_PRODUCT_SITE";
  static constexpr const char* kDefaultOrigin = "http://www.quorlane.com";

  // The origin without a trailing slash ("http://host").
  static std::string origin();
  static std::string helpUrl() { return origin() + "/help.php?source=ios"; }
  static std::string downloadUrl() { return origin() + "/download.php"; }
};

}  // namespace quorlane
