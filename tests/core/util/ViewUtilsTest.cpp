/*
 * Tests the free functions that move or resize a ui::View by one measure, helpers for the view
 * tree and scroll views, and the table-cell and orientation helpers in Utils. Each setter changes
 * one coordinate or size and keeps the rest of the frame.
 */
#include <gtest/gtest.h>

#include "core/util/Utils.h"
#include "core/util/ViewUtils.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace quorlane {
namespace {

TEST(ViewUtilsTest, EdgeSettersMoveOrResizeOneMeasure) {
  auto view = std::make_shared<ui::View>(ui::Rect{10, 20, 100, 50});
  // The right edge goes to 200 with the width of 100 kept, so x becomes 100.
  setRight(*view, 200);
  EXPECT_EQ(view->frame(), (ui::Rect{100, 20, 100, 50}));
  // y becomes 100 − 50 = 50.
  setBottom(*view, 100);
  EXPECT_EQ(view->frame(), (ui::Rect{100, 50, 100, 50}));
  // A centre at 60 with width 100 gives x = 10; a centre at 35 with height 50 gives y = 10.
  setCenterX(*view, 60);
  setCenterY(*view, 35);
  EXPECT_EQ(view->frame(), (ui::Rect{10, 10, 100, 50}));
  EXPECT_EQ(centerX(*view), 60);
  setWidth(*view, 40);
  setHeight(*view, 30);
  setLeft(*view, 1);
  setTop(*view, 2);
  EXPECT_EQ(view->frame(), (ui::Rect{1, 2, 40, 30}));
  setOrigin(*view, {5, 6});
  setSize(*view, {7, 8});
  EXPECT_EQ(origin(*view), (ui::Point{5, 6}));
  EXPECT_EQ(size(*view), (ui::Size{7, 8}));
}

TEST(ViewUtilsTest, TreeAndScrollHelpers) {
  auto outer = std::make_shared<ui::View>(ui::Rect{10, 10, 300, 300});
  auto middle = std::make_shared<ui::ScrollView>(ui::Rect{5, 7, 200, 100});
  auto inner = std::make_shared<ui::View>(ui::Rect{1, 2, 10, 10});
  outer->addSubview(middle);
  middle->addSubview(inner);
  middle->addSubview(std::make_shared<ui::View>());
  // Each ancestor's origin is added: x = 0.5 + 1 + 5 + 10 = 16.5 and y = 0.5 + 2 + 7 + 10 = 19.5.
  EXPECT_EQ(clientToScreen(*inner, {0.5, 0.5}), (ui::Point{16.5, 19.5}));

  setContentHeight(*middle, 900);
  EXPECT_EQ(middle->contentSize(), (ui::Size{200, 900}));
  EXPECT_EQ(contentHeight(*middle), 900);

  removeAllSubviews(*middle);
  EXPECT_TRUE(middle->subviews().empty());
  // Removed children are detached, so their superview is null.
  EXPECT_EQ(inner->superview(), nullptr);
}

TEST(ViewUtilsTest, CellsAreReusedAndOrientationFallsBackToTheStatusBar) {
  ui::TableView table;
  auto cell = Utils::cellForTable(table, "Printer", "cell");
  EXPECT_EQ(cell->reuseIdentifier(), "cell");
  EXPECT_EQ(cell->textLabel()->text(), "Printer");

  auto& device = ui::Device::current();
  auto before = device.orientation();
  device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
  EXPECT_FALSE(Utils::isPortrait());
  // FaceUp is neither portrait nor landscape, so isPortrait follows the status bar's orientation
  // instead.
  device.setOrientation(ui::DeviceOrientation::FaceUp);
  EXPECT_EQ(Utils::isPortrait(), ui::isPortrait(device.statusBarOrientation()));
  // The shared device's orientation is restored for later tests.
  device.setOrientation(before);
}

}  // namespace
}  // namespace quorlane
