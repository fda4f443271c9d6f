// One-line labels fed texts from outside (subjects, senders, mailbox names)
// that are far longer than a line: drawn, and sized where a row sizes them,
// as their start is.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "UiFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {
namespace {

class LabelTest : public UiFixture {
 protected:
  // The window's pixels with `view` in it.
  gfx::Image drawn(const std::shared_ptr<View>& view) {
    driver.window().addSubview(view);
    gfx::Image image = driver.render();
    view->removeFromSuperview();
    return image;
  }
};

bool samePixels(const gfx::Image& a, const gfx::Image& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.stride() != b.stride()) return false;
  return std::memcmp(a.data(), b.data(), size_t(a.stride()) * size_t(a.height())) == 0;
}

TEST_F(LabelTest, AOneLineTextOfAMegabyteShowsAsItsStart) {
  const std::string start = "Entwürfe für den Druck ";
  const std::string whole = start + std::string(size_t{1} << 20, 'n');
  // More than a line shows, cut where the label cuts.
  const std::string shown = start + std::string(100, 'n');
  auto label = [](LineBreakMode mode, TextAlignment alignment) {
    return [=](const std::string& text) -> std::shared_ptr<View> {
      auto view = std::make_shared<Label>(Rect{10, 10, 300, 30});
      view->setLineBreakMode(mode);
      view->setTextAlignment(alignment);
      view->setText(text);
      return view;
    };
  };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<View>(const std::string&)> make;
  } cases[] = {
      {"truncated", label(LineBreakMode::TruncateTail, TextAlignment::Left)},
      {"truncated, centred", label(LineBreakMode::TruncateTail, TextAlignment::Center)},
      {"clipped", label(LineBreakMode::Clip, TextAlignment::Left)},
      // The row sizes its title to fit, then the detail beside it.
      {"title of a row with a detail",
       [](const std::string& text) -> std::shared_ptr<View> {
         auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "cell");
         cell->setFrame({0, 0, 375, 44});
         cell->textLabel()->setText(text);
         cell->detailTextLabel()->setText("Detail");
         return cell;
       }},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(samePixels(drawn(c.make(whole)), drawn(c.make(shown)))) << c.name;
  }
}

}  // namespace
}  // namespace quorlane::ui
