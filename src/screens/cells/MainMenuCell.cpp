#include "screens/cells/MainMenuCell.h"

#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/views/Palette.h"

namespace quorlane {

namespace {
constexpr double kIconWidth = 56;
constexpr double kIconHeight = 48;

bool iconAboveTitle() { return DeviceTraits::isTablet() && DeviceTraits::isPortrait(); }
}  // namespace

MainMenuCell::MainMenuCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(DeviceTraits::isTablet() ? ui::Color::rgb255(64, 64, 64) : Palette::background());
}

// Upright on the tablet the caption wraps under the icon in three lines at most.
double MainMenuCell::preferredHeight() { return iconAboveTitle() ? 106 : 54; }

void MainMenuCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::Rect f = contentView()->frame();
  double X = std::trunc(f.x()), Y = std::trunc(f.y()), W = std::trunc(f.width()), H = std::trunc(f.height());
  textLabel()->setTextAlignment(ui::TextAlignment::Center);
  // A caption longer than a narrow column wraps instead of being cut.
  textLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
  textLabel()->setNumberOfLines(iconAboveTitle() ? 3 : 2);
  if (iconAboveTitle()) {
    imageView()->setFrame({X + std::trunc((W - kIconWidth) / 2), Y + 5, kIconWidth, kIconHeight});
    textLabel()->setFrame({X, Y + 53, W, H - 53});
    textLabel()->setFont(ui::Font::systemFontOfSize(13));
  } else {
    imageView()->setFrame({X + 5, Y + std::trunc((H - kIconHeight) / 2), kIconWidth, kIconHeight});
    textLabel()->setFrame({X + 66, Y, W - 76, H});
    textLabel()->setFont(ui::Font::systemFontOfSize(17));
  }
}

}  // namespace quorlane
