// The search bar's layout states, the order of its callbacks and the
// display controller's overlay, on a list as the driver chooser uses them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screens/ScreenFixture.h"
#include "screens/controls/CustomSearchBar.h"
#include "screens/controls/CustomSearchDisplayController.h"

namespace quorlane {
namespace {

class RecordingSearchClient : public CustomSearchBarDelegate {
 public:
  void searchBar_textDidChange(CustomSearchBar&, const std::string& text) override { calls.push_back("text:" + text); }
  bool searchBarShouldBeginEditing(CustomSearchBar&) override {
    calls.push_back("shouldBegin");
    return true;
  }
  void searchBarTextDidBeginEditing(CustomSearchBar&) override { calls.push_back("didBegin"); }
  bool searchBarShouldEndEditing(CustomSearchBar&) override {
    calls.push_back("shouldEnd");
    return true;
  }
  void searchBarTextDidEndEditing(CustomSearchBar&) override { calls.push_back("didEnd"); }
  void searchBarSearchButtonClicked(CustomSearchBar&) override { calls.push_back("search"); }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

class SearchBarTest : public ScreenFixture {
 public:
  SearchBarTest() {
    auto page = std::make_shared<CustomViewController>();
    showAsRoot(page);
    list = ui::make<ui::TableView>(page->view()->bounds());
    page->view()->addSubview(list);
    // The bar is exactly kWidth (375) wide, so every x and width the layout test expects is
    // measured against kWidth.
    bar = CustomSearchBar::initWithFrame({0, 0, kWidth, 44});
    bar->setDelegate(client);
    bar->setShowsCancelButton(true);
    list->setTableHeaderView(bar);
    display = CustomSearchDisplayController::initWithSearchBar(bar);
    driver.runUntilIdle();
  }
  void tapField() { ASSERT_TRUE(driver.tap(bar->textField().get())); }

  static constexpr double kWidth = 375;
  std::shared_ptr<RecordingSearchClient> client = std::make_shared<RecordingSearchClient>();
  std::shared_ptr<ui::TableView> list;
  std::shared_ptr<CustomSearchBar> bar;
  std::shared_ptr<CustomSearchDisplayController> display;
};

TEST_F(SearchBarTest, LayoutFollowsEditingQueryAndCancelSetting) {
  const double iconWidth = bar->icon()->width();
  const double textWidth = ui::Font::systemFontOfSize(16).widthOfText("Search");
  struct Case {
    const char* name;
    bool editing;
    std::string text;
    bool showsCancel;
    double iconX, cancelX, fieldWidth;
  };
  // Idle, the icon and the placeholder sit centred in a field kWidth - 16 wide, with a 4-point gap
  // between them, and the leftover space is halved and truncated; with a 20-point icon and
  // 50-point text, (375 - 16 - 20 - 50 - 4) / 2 = 142.5, which gives 142.
  const double centred = std::trunc((kWidth - 16 - iconWidth - textWidth - 4) / 2);
  // Editing or holding a query pins the icon at 4 and slides Cancel in to kWidth - 60, so the
  // field shrinks to kWidth - 76; with Cancel turned off, the field keeps kWidth - 16 even while
  // editing.
  for (const auto& c : {Case{"idle", false, "", true, centred, kWidth, kWidth - 16},
                        Case{"editing", true, "", true, 4, kWidth - 60, kWidth - 76},
                        Case{"query held", false, "ink", true, 4, kWidth - 60, kWidth - 76},
                        Case{"no Cancel", true, "ink", false, 4, kWidth, kWidth - 16}}) {
    SCOPED_TRACE(c.name);
    // The Cancel setting and the text are applied before the responder change, and advance(1) lets
    // the slide finish before any frame is read.
    bar->setShowsCancelButton(c.showsCancel);
    bar->setText(c.text);
    if (c.editing) {
      bar->becomeFirstResponder();
    } else {
      bar->resignFirstResponder();
    }
    driver.advance(1);
    EXPECT_EQ(bar->icon()->left(), c.iconX);
    EXPECT_EQ(bar->cancelButton()->left(), c.cancelX);
    // Cancel is opaque only while it is slid into view; parked at kWidth it is fully transparent.
    EXPECT_EQ(bar->cancelButton()->alpha(), c.cancelX < kWidth ? 1 : 0);
    EXPECT_EQ(bar->textFieldBg()->width(), c.fieldWidth);
    EXPECT_EQ(bar->placeholderLabel()->isHidden(), !c.text.empty());
  }
}

TEST_F(SearchBarTest, CallbacksArriveInTheOrderOfTheUsersActions) {
  tapField();
  EXPECT_EQ(client->take(), (std::vector<std::string>{"shouldBegin", "didBegin"}));
  // Both typed and programmatic text changes reach the client, each as its own "text:" entry.
  driver.type("l");
  bar->setText("la");
  EXPECT_EQ(client->take(), (std::vector<std::string>{"text:l", "text:la"}));

  // Return: the display controller ends editing before the client hears the search.
  driver.pressReturn();
  EXPECT_EQ(client->take(), (std::vector<std::string>{"shouldEnd", "didEnd", "search"}));
  EXPECT_FALSE(bar->textField()->isEditing());
  EXPECT_TRUE(display->active());  // the query is still held

  // Cancel with a held query clears it and slides out.
  ASSERT_TRUE(driver.tap(bar->cancelButton().get()));
  driver.advance(1);
  // Editing already ended at Return, so Cancel reports only the cleared text, with no further
  // should/did-end calls.
  EXPECT_EQ(client->take(), (std::vector<std::string>{"text:"}));
  EXPECT_EQ(bar->cancelButton()->left(), kWidth);
  EXPECT_FALSE(display->active());

  // Cancel while editing also ends editing.
  tapField();
  driver.type("x");
  // This discards the shouldBegin, didBegin and "text:x" entries, so the next check sees only what
  // Cancel causes.
  client->take();
  ASSERT_TRUE(driver.tap(bar->cancelButton().get()));
  // The query is cleared before editing ends, which is the reverse of the Return path.
  EXPECT_EQ(client->take(), (std::vector<std::string>{"text:", "shouldEnd", "didEnd"}));
}

TEST_F(SearchBarTest, OverlayDimsTheListOnlyWhileAnEmptyQueryIsEdited) {
  // The overlay is a child of the list and covers it at the same size, so it dims the rows beneath
  // the bar.
  EXPECT_EQ(display->grayView()->superview(), list.get());
  EXPECT_EQ(display->grayView()->size(), list->size());
  EXPECT_TRUE(display->grayView()->isHidden());

  tapField();
  EXPECT_FALSE(display->grayView()->isHidden());
  // While the overlay shows, the list cannot scroll; any typed character hides the overlay and
  // re-enables scrolling, and deleting back to empty brings it back.
  EXPECT_FALSE(list->isScrollEnabled());
  driver.type("a");
  EXPECT_TRUE(display->grayView()->isHidden());
  EXPECT_TRUE(list->isScrollEnabled());
  driver.deleteBackward();
  EXPECT_FALSE(display->grayView()->isHidden());

  // A tap on the overlay clears the query and ends editing.
  client->take();
  ASSERT_TRUE(driver.tap(display->grayView().get()));
  EXPECT_EQ(client->take(), (std::vector<std::string>{"text:", "shouldEnd", "didEnd"}));
  EXPECT_TRUE(display->grayView()->isHidden());
  EXPECT_TRUE(list->isScrollEnabled());
  EXPECT_FALSE(display->active());
}

TEST_F(SearchBarTest, DisablingReachesTheFieldCancelAndAControlLeftView) {
  auto left = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, 30, 30});
  bar->setLeftView(left);
  bar->layoutIfNeeded();
  EXPECT_EQ(left->left(), 4);
  // The left view sits at x 4, and the field background starts 4 points past its right edge: 34 -
  // 4 + 8 = 38 for a 30-point button.
  EXPECT_EQ(bar->textFieldBg()->left(), left->right() - 4 + 8);
  // Disabling the bar also disables the Cancel button and a left view that is a control.
  bar->setEnabled(false);
  EXPECT_FALSE(bar->enabled());
  EXPECT_FALSE(left->isEnabled());
  EXPECT_FALSE(bar->cancelButton()->isEnabled());
}

}  // namespace
}  // namespace quorlane
