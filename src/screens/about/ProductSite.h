#pragma once
// The product's web site: the help page, the download page a recommendation
// links to, the supported-printers page, and the host the wizard names. Its
// origin is a deployment value the environment can replace; a host stored in
// the "productWebHost" setting wins over either.

#include <string>

namespace quorlane {

class ProductSite {
 public:
  static constexpr const char* kOriginVariable = "QUORLANE_PRODUCT_SITE";
  static constexpr const char* kDefaultOrigin = "http://www.quorlane.com";
  static constexpr const char* kHostKey = "productWebHost";

  // The origin without a trailing slash ("http://host").
  static std::string origin();
  // The origin without its scheme ("www.quorlane.com").
  static std::string host();
  // The address of `pathAndQuery` ("/page.php?a=b") on the site.
  static std::string url(const std::string& pathAndQuery) { return origin() + pathAndQuery; }
  static std::string helpUrl() { return url("/help.php?source=ios"); }
  static std::string downloadUrl() { return url("/download.php"); }
  // The localized text of `key` with its one "%@" replaced by the host.
  static std::string textWithHost(const std::string& key);
};

}  // namespace quorlane
