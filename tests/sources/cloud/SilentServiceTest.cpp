// A Drive folder whose listing goes to a service that takes the connection
// and never answers: the screen stays usable and Back leaves it at once; the
// listing ends at its own time-out without a word.

#include "CloudFixture.h"
#include "screens/controls/NavbarBackGraphicButton.h"
#include "support/MisbehavingPeer.h"

namespace quorlane {
namespace {

class SilentServiceTest : public CloudFixture {};

TEST_F(SilentServiceTest, BackLeavesADriveListingThatNeverAnswers) {
  auto drive = openDriveSignedIn();
  ASSERT_NE(drive, nullptr);
  auto* navigation = topNavigation();
  ASSERT_NE(navigation, nullptr);
  const size_t depth = navigation->viewControllers().size();
  ASSERT_GE(depth, 2u);

  test::MisbehavingPeer service(test::MisbehavingPeer::Mode::Silent);
  test::ScopedEnv api(kits::GoogleService::kApiUrlVariable, service.url());
  // The listing's own limits, shortened so that it ends within the test.
  test::ScopedEnv idle{"QUORLANE_HTTP_IDLE_SECONDS", "3"};
  test::ScopedEnv whole{"QUORLANE_HTTP_REPLY_SECONDS", "4"};
  ASSERT_TRUE(tapRow(*drive, 0));  // the "Work" folder
  ASSERT_TRUE(waitFor([&] { return service.connections() >= 1; }));
  driver.advance(1);
  EXPECT_EQ(driver.currentAlert(), nullptr);

  ASSERT_FALSE(navigation->backButton()->isHidden());
  ASSERT_TRUE(driver.tap(navigation->backButton().get()));
  ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == depth - 1; }, 5)) << "Back works";
  // The listing left behind ends at its time-out and says nothing.
  EXPECT_TRUE(waitFor([&] { return service.allClosedByClient(); }, 10)) << "the listing is let go";
  driver.advance(1);
  EXPECT_EQ(driver.currentAlert(), nullptr) << "a listing left behind says nothing";
}

}  // namespace
}  // namespace quorlane
