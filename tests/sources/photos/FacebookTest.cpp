#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "core/settings/Settings.h"
#include "platform/kits/facebook/FacebookClient.h"
#include "platform/kits/facebook/FacebookLoginDialog.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "screens/containers/CustomNavigationController.h"
#include "sources/photos/FacebookController.h"
#include "sources/photos/FacebookHelper.h"
#include "sources/photos/FacebookPhotoCache.h"
#include "sources/photos/FacebookThumbnailCache.h"
#include "sources/photos/GalleryImagesController.h"
#include "sources/photos/PhotoScreenFixture.h"
#include "support/CapturingLogSink.h"
#include "support/FakeFacebook.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

class FacebookTest : public PhotoScreenFixture {
 protected:
  static void SetUpTestSuite() {
    certificates = new test::TestCertificates();
    fake = new test::FakeFacebook(*certificates);
  }
  static void TearDownTestSuite() {
    delete fake;
    delete certificates;
  }

  FacebookTest() {
    globals.get().settings = std::make_shared<Settings>();
    fake->setCancelLogin(false);
    fake->albumsGate().open();
  }
  ~FacebookTest() override { kits::FacebookClient::shared().logOut(); }

  void SetUp() override { ASSERT_TRUE(certificates->valid()) << certificates->error(); }

  std::shared_ptr<FacebookController> open() {
    auto screen = std::make_shared<FacebookController>();
    showAsRoot(std::make_shared<CustomNavigationController>(screen));
    return screen;
  }

  // The login dialog the tap opens shows the stand-in page in the web
  // engine, whose consent leads the engine to the redirect address `way`.
  void answerLoginDialog(test::FakeSignInPage::Way way) {
    fake->signInPage().setWay(way);
    driver.runUntilIdle();
    auto* navigation = dynamic_cast<ui::NavigationController*>(presenter->topModalController());
    ASSERT_NE(navigation, nullptr) << "no login dialog";
    ASSERT_TRUE(std::dynamic_pointer_cast<kits::FacebookLoginDialog>(navigation->viewControllers().back()));
    ASSERT_TRUE(driver.waitFor([&] { return presenter->topModalController() != navigation; }, 60)) << "the dialog stays";
  }

  bool signIn(FacebookController& screen, test::FakeSignInPage::Way way = test::FakeSignInPage::Way::Http302) {
    if (!driver.tap(screen.loginButton().get())) return false;
    answerLoginDialog(way);
    const bool listed = driver.waitFor([&] { return !screen.authorizing() && screen.albums().size() == 3; }, 10);
    driver.advance(1);  // the dialog's dismissal
    return listed;
  }

  static test::TestCertificates* certificates;
  static test::FakeFacebook* fake;
  test::TempDir documents{"fb-documents"};
  test::ScopedEnv documentsEnv{"QUORLANE_DOCUMENTS", documents.path().string()};
  test::ScopedEnv graphEnv{kits::FacebookClient::kGraphUrlVariable, fake->graphUrl()};
  test::ScopedEnv dialogEnv{kits::FacebookClient::kDialogUrlVariable, fake->dialogUrl()};
  test::ScopedEnv caEnv{kits::FacebookClient::kCaFileVariable, certificates->caFile().string()};
};

test::TestCertificates* FacebookTest::certificates = nullptr;
test::FakeFacebook* FacebookTest::fake = nullptr;

TEST_F(FacebookTest, SignInListsAlbumsWithPhotosAndKeepsTheTokenSecret) {
  auto log = test::CapturingLogSink::install();
  auto screen = open();
  EXPECT_FALSE(FacebookHelper::sessionIsOpen());
  ASSERT_TRUE(signIn(*screen));

  std::vector<std::string> names;
  for (const auto& album : screen->albums()) names.push_back(album["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Holidays", "Big", "Broken"})) << "the empty album is left out";
  // Each row gets its cover.
  ASSERT_TRUE(driver.waitFor([&] {
    for (int row = 0; row < 3; ++row) {
      auto cell = screen->tableView()->cellForRowAtIndexPath({0, row});
      auto image = cell ? cell->imageView()->image() : nullptr;
      if (!image || image->pixels().width() != 40) return false;
    }
    return true;
  }, 10));

  auto& settings = *globals.get().settings;
  EXPECT_EQ(settings.facebookName(), std::optional<std::string>(test::FakeFacebook::kUserName));
  ASSERT_TRUE(settings.facebookImage().has_value());
  EXPECT_TRUE(screen->ivLogin()->image());
  ASSERT_TRUE(fs::exists(Settings::path())) << "the settings were written";
  const std::string token = test::FakeFacebook::kAccessToken;
  EXPECT_EQ(security::PasswordStore::shared().passwordForService(kits::FacebookClient::kPasswordService,
                                                                kits::FacebookClient::shared().appId()),
            std::optional<std::string>(token));
  EXPECT_EQ(test::readFile(Settings::path()).find(token), std::string::npos);
  for (const auto& line : log->texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
  // The dialog carried the permissions and came from the configured address.
  bool askedPermissions = false;
  for (const auto& request : fake->signInPage().authorizations()) {
    if (request.path() == "/dialog/oauth") askedPermissions = request.target.find("public_profile%2Cuser_photos") != std::string::npos;
  }
  EXPECT_TRUE(askedPermissions);
}

TEST_F(FacebookTest, AnAlbumOpensAsAGridOfItsFirst500PhotosAndPrintsThem) {
  auto screen = open();
  ASSERT_TRUE(signIn(*screen));
  ASSERT_TRUE(driver.tap("Big"));
  driver.runUntilIdle();
  auto grid = std::dynamic_pointer_cast<GalleryImagesController>(
      screen->customNavigationController()->topViewController());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->title(), "Big");
  EXPECT_EQ(grid->contentSubType(), std::optional<std::string>("facebook"));
  ASSERT_TRUE(driver.waitFor([&] { return grid->cache()->count() == 500; }, 10));
  EXPECT_EQ(grid->checkedLabel()->text(), "Selected: 0 / 500");
  for (const auto& request : fake->requests()) EXPECT_EQ(request.target.find("after="), std::string::npos);

  ASSERT_TRUE(driver.tap("Select all"));
  grid->printBtn_Touched();
  auto photos = std::dynamic_pointer_cast<FacebookPhotoCache>(printedPhotos());
  ASSERT_TRUE(photos);
  ASSERT_EQ(photos->count(), 500u);
  EXPECT_EQ(photos->urls()[3], fake->imageUrl(13, 20));
  std::optional<gfx::Image> page;
  photos->resolveImage(3, [&](gfx::Image image) { page = image; });
  ASSERT_TRUE(driver.waitFor([&] { return page.has_value(); }, 10));
  EXPECT_EQ(page->width(), 13);
}

TEST_F(FacebookTest, CancelledLoginAndGraphErrorsAreShownByTheirText) {
  auto screen = open();
  fake->setCancelLogin(true);
  ASSERT_TRUE(driver.tap(screen->loginButton().get()));
  answerLoginDialog(test::FakeSignInPage::Way::Script);
  ASSERT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 10));
  EXPECT_EQ(alerts->messages, (std::vector<std::string>{"Access to accounts denied by user"}));
  driver.advance(1);
  EXPECT_FALSE(FacebookHelper::sessionIsOpen());
  EXPECT_TRUE(screen->albums().empty());

  fake->setCancelLogin(false);
  alerts->messages.clear();
  ASSERT_TRUE(signIn(*screen));
  ASSERT_TRUE(driver.tap("Broken"));
  ASSERT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 10));
  EXPECT_EQ(alerts->messages, (std::vector<std::string>{test::FakeFacebook::kGraphErrorMessage}));
}

TEST_F(FacebookTest, LogOutEmptiesTheListAndForgetsTheAccount) {
  auto screen = open();
  ASSERT_TRUE(signIn(*screen));
  ASSERT_TRUE(driver.tap(screen->loginButton().get()));
  ASSERT_TRUE(driver.answerAlert(localized("button.ok")));
  driver.runUntilIdle();
  EXPECT_TRUE(screen->albums().empty());
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(FacebookHelper::sessionIsOpen());
  EXPECT_FALSE(globals.get().settings->facebookName().has_value());
  EXPECT_FALSE(security::PasswordStore::shared()
                   .passwordForService(kits::FacebookClient::kPasswordService, kits::FacebookClient::shared().appId())
                   .has_value());
}

TEST_F(FacebookTest, LogOutWhileTheAlbumsAreOnTheirWayShowsNothingOfTheAccount) {
  auto screen = open();
  // The album list waits at the stand-in until the user has logged out.
  fake->albumsGate().close();
  // The stand-in's log holds the earlier tests' requests too.
  const size_t earlier = fake->requests().size();
  auto asked = [&](const std::string& prefix) {
    auto requests = fake->requests();
    return std::any_of(requests.begin() + std::ptrdiff_t(earlier), requests.end(),
                       [&](const auto& request) { return request.path().starts_with(prefix); });
  };
  ASSERT_TRUE(driver.tap(screen->loginButton().get()));
  answerLoginDialog(test::FakeSignInPage::Way::Http302);
  ASSERT_TRUE(driver.waitFor([&] { return fake->albumsGate().held() == 1; }, 60));
  ASSERT_TRUE(driver.tap(screen->loginButton().get()));
  ASSERT_TRUE(driver.answerAlert(localized("button.ok")));
  const int answered = fake->albumsGate().passed();
  fake->albumsGate().open();
  ASSERT_TRUE(driver.waitFor([&] { return fake->albumsGate().passed() > answered; }, 60));
  // The album reply has gone out; nothing of it shows.
  EXPECT_FALSE(driver.waitFor([&] { return !screen->albums().empty(); }, 4));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(screen->loginButton()->titleForState(ui::controlstate::Normal),
            std::optional<std::string>(localized("facebook.login")));
  EXPECT_FALSE(asked("/graph/cover-")) << "covers of the signed-out account's albums were asked for";
}

TEST_F(FacebookTest, TheShareDialogOpensTheFeedDialogInTheBrowser) {
  test::ScopedEnv page{FacebookHelper::kDownloadPageVariable, "http://example.test/download.php?locale=%s"};
  ui::Application::shared().setRecordsURLsOnly(true);
  // The link names the user's locale; one without a language names the default.
  for (auto [lang, link] : {std::pair{"de_DE.UTF-8", "download.php%3Flocale%3Dde_DE&"},
                            std::pair{"C.UTF-8", "download.php%3Flocale%3Den&"}}) {
    test::ScopedEnv locale{"LC_ALL", lang};
    FacebookHelper::instance()->startShare();
    const auto& opened = ui::Application::shared().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(opened.back().starts_with(fake->dialogUrl() + "feed?")) << opened.back();
    EXPECT_NE((opened.back() + "&").find(link), std::string::npos) << lang << ": " << opened.back();
  }
}

}  // namespace
}  // namespace quorlane
