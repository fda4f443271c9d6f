// Every page of the product's web site, and the host the wizard names, come
// from one origin: a host stored in the settings, else the environment's,
// else the product's own.

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "screens/about/ProductSite.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

TEST(ProductSiteTest, AStoredHostWinsOverTheEnvironmentWhichWinsOverTheDefault) {
  struct Case {
    const char* stored;  // "" stores none
    const char* variable;  // "" leaves it unset
    const char* origin;
  };
  const Case cases[] = {
      {"", "", "http://www.quorlane.com"},
      {"", "https://site.test/", "https://site.test"},
      {"mirror.test:8080", "https://site.test", "http://mirror.test:8080"},
  };
  ScopedGlobals scope;
  globals().settings = std::make_shared<Settings>();
  for (const auto& c : cases) {
    test::ScopedEnv site{ProductSite::kOriginVariable, c.variable};
    globals().settings->setObject(Value(std::string(c.stored)), ProductSite::kHostKey);
    const std::string origin = c.origin;
    EXPECT_EQ(ProductSite::helpUrl(), origin + "/help.php?source=ios");
    EXPECT_EQ(ProductSite::downloadUrl(), origin + "/download.php");
    EXPECT_EQ(ProductSite::url("/list_of_supported_printers.php?platform=ios"),
              origin + "/list_of_supported_printers.php?platform=ios");
    const std::string host = origin.substr(origin.find("://") + 3);
    EXPECT_EQ(ProductSite::host(), host);
    const std::string text = ProductSite::textWithHost("wizard.install.text");
    EXPECT_NE(text.find(host), std::string::npos) << text;
    EXPECT_EQ(text.find("%@"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quorlane
