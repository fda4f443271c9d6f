#pragma once
// The product's web site as the screens name it: its host comes from the
// "productWebHost" setting so that tests and private installs can point it
// elsewhere.

#include <string>

namespace quorlane {

class ProductSite {
 public:
  static std::string host();
  // The plain-HTTP address of `pathAndQuery` ("/page.php?a=b") on the host.
  static std::string url(const std::string& pathAndQuery);
  // The localized text of `key` with its one "%@" replaced by the host.
  static std::string textWithHost(const std::string& key);
};

}  // namespace quorlane
