// The skinned buttons under real touches: pressed skins, fading, the
// rounded button's label and pressed background.

#include <gtest/gtest.h>

#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/ScreenFixture.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/controls/TopbarBackGraphicButton.h"
#include "screens/controls/TopbarCheckGraphicButton.h"
#include "screens/controls/TopbarSortGraphicButton.h"
#include "screens/controls/WizardButton.h"

namespace quorlane {
namespace {

class ButtonTest : public ScreenFixture {
 protected:
  // page is the content view of a RecordingController shown as the root. Buttons are added to it
  // so that real touches reach them.
  void SetUp() override { page = showAsRoot(std::make_shared<RecordingController>())->contentController()->view(); }
  template <class B>
  std::shared_ptr<B> place(std::shared_ptr<B> button) {
    page->addSubview(button);
    driver.runUntilIdle();
    return button;
  }
  ui::Point middle(const std::shared_ptr<ui::View>& view) { return frameOf(view).center(); }
  std::shared_ptr<ui::View> page;
};

TEST_F(ButtonTest, SliceButtonsStretchAndArePressedOnlyWhileTouched) {
  auto button = place(ui::make<TopbarBackGraphicButton>(ui::Rect{20, 100, 120, 32}));
  // The right slice is pinned to the right edge at x = 120 - rightWidth. The centre slice fills
  // the gap between the left and right slices over the full height of 32.
  double rightWidth = button->rightImage()->width();
  EXPECT_EQ(button->leftImage()->frame().x(), 0);
  EXPECT_EQ(button->rightImage()->frame().x(), 120 - rightWidth);
  EXPECT_EQ(button->selectedRightImage()->frame().x(), 120 - rightWidth);
  EXPECT_EQ(button->centerImage()->frame(),
            (ui::Rect{button->leftImage()->width(), 0, 120 - rightWidth - button->leftImage()->width(), 32}));
  EXPECT_EQ(button->leftImage()->image()->name(), "print_button_back_left");

  int taps = 0;
  button->addTarget([&](ui::Control&) { ++taps; }, ui::controlevent::TouchUpInside);
  // Touching down swaps in the selected slices. Cancelling restores the normal ones and fires no
  // TouchUpInside.
  driver.touchDown(middle(button));
  EXPECT_TRUE(button->leftImage()->isHidden());
  EXPECT_FALSE(button->selectedCenterImage()->isHidden());
  driver.touchCancel();
  EXPECT_FALSE(button->leftImage()->isHidden());
  EXPECT_TRUE(button->selectedLeftImage()->isHidden());
  EXPECT_EQ(taps, 0);
  // A full tap fires the target once and leaves the normal slices showing.
  driver.tap(button.get());
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(button->centerImage()->isHidden());
}

TEST_F(ButtonTest, ToggleIconsFollowTheOwner) {
  auto sort = place(ui::make<TopbarSortGraphicButton>(ui::Rect{0, 100, 60, 32}));
  auto check = place(ui::make<TopbarCheckGraphicButton>(ui::Rect{100, 100, 60, 32}));
  EXPECT_TRUE(sort->sortAZ());
  EXPECT_EQ(sort->sortImage()->image()->name(), "icon_sortAZ");
  // The icons are centred in the 60 by 32 button. The sort icon is at x = (60 - 22) / 2 = 19, y =
  // (32 - 22) / 2 = 5; the 20-high check icon is at y = 6.
  EXPECT_EQ(sort->sortImage()->frame(), (ui::Rect{19, 5, 22, 22}));
  EXPECT_EQ(check->checkImage()->frame(), (ui::Rect{19, 6, 22, 20}));
  // Tapping does not flip the sort icon. It changes only through setSortAZ.
  driver.tap(sort.get());  // a tap alone changes nothing
  EXPECT_EQ(sort->sortImage()->image()->name(), "icon_sortAZ");
  sort->setSortAZ(false);
  check->setChecked(true);
  EXPECT_EQ(sort->sortImage()->image()->name(), "icon_sortZA");
  EXPECT_EQ(check->checkImage()->image()->name(), "icon_checked");
}

TEST_F(ButtonTest, RoundRectButtonShowsOneLabelInEveryState) {
  // Sized later by layout: no pressed background until it has a width.
  auto button = place(ui::make<RoundRectButton>());
  EXPECT_EQ(button->backgroundImageForState(ui::controlstate::Highlighted), nullptr);
  button->setFrame({20, 100, 150, 90});
  auto pressed = button->backgroundImageForState(ui::controlstate::Highlighted);
  ASSERT_NE(pressed, nullptr);
  // The pressed background is generated at the button's size of 150 by 90.
  EXPECT_EQ(pressed->size(), (ui::Size{150, 90}));

  // A title set only for the Disabled state still shows in the single label while the button is
  // enabled, and the button can be tapped by that text.
  button->setTitle("Photos", ui::controlstate::Disabled);
  EXPECT_EQ(button->buttonLabel()->text(), "Photos");
  EXPECT_TRUE(driver.tap("Photos"));
  driver.runUntilIdle();
  // The label is inset 5 on each side: 150 - 10 = 140 and 90 - 10 = 80.
  EXPECT_EQ(button->buttonLabel()->frame(), (ui::Rect{5, 5, 140, 80}));

  // A 40 by 40 image is centred at x = (150 - 40) / 2 = 55, y = 2, and the label moves down to y =
  // 25.
  button->setImage(ui::Image::imageWithColor({40, 40}, 0, 0, 1), ui::controlstate::Normal);
  driver.runUntilIdle();
  EXPECT_EQ(button->buttonLabel()->frame().y(), 25);
  EXPECT_EQ(button->buttonImageView()->frame(), (ui::Rect{55, 2, 40, 40}));

  button->setEnabled(false);
  // Disabling the button disables its label too.
  EXPECT_FALSE(button->buttonLabel()->isEnabled());
}

TEST_F(ButtonTest, AlphaButtonFadesItsTitleAndSharedImage) {
  auto button = place(ui::make<AlphaButton>(ui::Rect{20, 100, 120, 44}));
  // The title is applied on the main queue, so it reads nullopt until the driver runs.
  button->setTitle(std::string("Sign in"));
  EXPECT_EQ(button->title(), std::nullopt);  // set on the main queue, later
  driver.runUntilIdle();
  EXPECT_EQ(button->title(), "Sign in");
  EXPECT_EQ(button->titleLabel()->textColor(), ui::Color::systemBlueColor());

  auto icon = ui::Image::imageWithColor({20, 20}, 1, 0, 0);
  button->setImage(icon);
  driver.touchDown(middle(button));
  // Without a pressed image, pressing only halves the title's alpha and keeps the same image.
  EXPECT_EQ(button->titleLabel()->alpha(), 0.5);
  EXPECT_EQ(button->image(), icon);
  driver.touchUp(middle(button));
  EXPECT_EQ(button->titleLabel()->alpha(), 1.0);

  // With its own pressed image the image swaps instead of fading.
  auto pressedIcon = ui::Image::imageWithColor({20, 20}, 0, 1, 0);
  // With a Highlighted image, pressing swaps the image and still dims the title. Releasing brings
  // back the normal image.
  button->setImage(pressedIcon, ui::controlstate::Highlighted);
  driver.touchDown(middle(button));
  EXPECT_EQ(button->titleLabel()->alpha(), 0.5);
  EXPECT_EQ(button->image(), pressedIcon);
  driver.touchUp(middle(button));
  EXPECT_EQ(button->image(), icon);

  button->setEnabled(false);
  // A disabled button keeps its title at half alpha.
  EXPECT_EQ(button->titleLabel()->alpha(), 0.5);
}

TEST_F(ButtonTest, WizardButtonTurnsBlueWhileTracked) {
  auto button = place(ui::make<WizardButton>(ui::Rect{20, 100, 200, 50}));
  // The button holds exactly one sublayer. Pressing swaps it for the highlighted gradient rather
  // than stacking a second one.
  auto& sublayers = button->layer().sublayers();
  ASSERT_EQ(sublayers.size(), 1u);
  EXPECT_EQ(sublayers[0], button->defaultGradient());
  EXPECT_EQ(button->defaultGradient()->frame(), (ui::Rect{0, 0, 200, 50}));
  driver.touchDown(middle(button));
  EXPECT_EQ(button->layer().sublayers()[0], button->highlightedGradient());
  driver.touchUp(middle(button));
  EXPECT_EQ(button->layer().sublayers()[0], button->defaultGradient());
  // A cancelled touch restores the default gradient just as a release does.
  driver.touchDown(middle(button));
  driver.touchCancel();
  EXPECT_EQ(button->layer().sublayers()[0], button->defaultGradient());
}

}  // namespace
}  // namespace quorlane
