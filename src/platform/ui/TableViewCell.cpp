/*
 * Builds a table row as a view tree and lays it out. The constructor makes a content view holding
 * an image view and one or two labels styled by the cell style, adds a hidden reorder grip and a
 * hidden delete control, and keeps a grey selected background off the tree. layoutSubviews splits
 * the width between the delete control on the left, the content view, and the accessory or grip on
 * the right; layoutStyle then places the image and labels inside the content view. showSelection
 * adds or removes the selected background and the label highlight whenever selection or highlight
 * changes, and draw paints the built-in accessory and the separator.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"

namespace quorlane::ui {

namespace {
// Fixed width of the title column in the Value2 style; the detail label starts this far plus
// kLabelGap after the left margin.
constexpr double kValue2ColumnWidth = 67;
constexpr double kLabelGap = 6;
const Color kAccessoryGray = Color::rgb255(199, 199, 204);

// Three grey bars the finger takes to drag a row. Its touches go on to the
// table, which moves the row.
class ReorderControl : public View {
 public:
  ReorderControl() {
    setBackgroundColor(Color::clearColor());
    setAccessibilityLabel("Reorder");
  }
  const char* className() const override { return "ReorderControl"; }
  void draw(Painter& painter, const Rect& rect) override {
    double cx = rect.midX(), cy = rect.midY();
    // Three 18-point bars, 5 points apart and 2 points thick, centred in the drawn rect.
    for (double dy : {-5.0, 0.0, 5.0}) painter.drawLine({cx - 9, cy + dy}, {cx + 9, cy + dy}, kAccessoryGray, 2);
  }
};

// The red minus at the left of a row while its table is edited; a tap on it
// goes on to the table, which deletes the row.
class DeleteControl : public View {
 public:
  DeleteControl() {
    setBackgroundColor(Color::clearColor());
    setAccessibilityLabel("Delete");
  }
  const char* className() const override { return "DeleteControl"; }
  void draw(Painter& painter, const Rect& rect) override {
    // A 20-point circle 9 points in from the left and centred vertically; the white bar stops 5
    // points short of each side, so it is 10 points long.
    Rect dot{9, rect.midY() - 10, 20, 20};
    painter.fillEllipse(dot, Color::rgb255(255, 59, 48));
    painter.drawLine({dot.minX() + 5, dot.midY()}, {dot.maxX() - 5, dot.midY()}, Color::whiteColor(), 2);
  }
};

// Pressed rows show their labels and images in the highlighted look.
void propagateHighlight(View& view, bool highlighted) {
  // The recursion visits every subview, so labels and images nested inside other views of the
  // content view change too.
  for (auto& sub : view.subviews()) {
    if (auto* label = dynamic_cast<Label*>(sub.get())) label->setHighlighted(highlighted);
    if (auto* image = dynamic_cast<ImageView*>(sub.get())) image->setHighlighted(highlighted);
    propagateHighlight(*sub, highlighted);
  }
}
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::whiteColor());
  contentView_ = std::make_shared<View>(bounds());
  contentView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  addSubview(contentView_);
  imageView_ = std::make_shared<ImageView>();
  contentView_->addSubview(imageView_);
  textLabel_ = std::make_shared<Label>();
  textLabel_->setHighlightedTextColor(Color::whiteColor());
  contentView_->addSubview(textLabel_);
  // Only the non-default styles get a detail label, and the switch below touches it only in those
  // styles.
  if (style != TableViewCellStyle::Default) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setHighlightedTextColor(Color::whiteColor());
    contentView_->addSubview(detailTextLabel_);
  }
  switch (style) {
    case TableViewCellStyle::Value1:
      detailTextLabel_->setTextColor(Color::systemGrayColor());
      detailTextLabel_->setTextAlignment(TextAlignment::Right);
      break;
    case TableViewCellStyle::Value2:
      textLabel_->setFont(Font::boldSystemFontOfSize(12));
      textLabel_->setTextColor(Color::systemBlueColor());
      textLabel_->setTextAlignment(TextAlignment::Right);
      detailTextLabel_->setFont(Font::boldSystemFontOfSize(15));
      break;
    case TableViewCellStyle::Subtitle: detailTextLabel_->setFont(Font::systemFontOfSize(12)); break;
    case TableViewCellStyle::Default: break;
  }
  // The selected background is built here but not added; showSelection inserts it only while the
  // cell is selected or highlighted.
  auto selected = std::make_shared<View>(bounds());
  selected->setBackgroundColor(Color::white(0.85));
  selectedBackgroundView_ = selected;
  reorderControl_ = std::make_shared<ReorderControl>();
  reorderControl_->setHidden(true);
  addSubview(reorderControl_);
  // No member keeps the delete control; layoutSubviews finds it again by its type.
  auto deleteControl = std::make_shared<DeleteControl>();
  deleteControl->setHidden(true);
  addSubview(deleteControl);
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  // The old accessory view leaves the cell before the new one is added, so a replaced view does
  // not linger among the subviews.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

double TableViewCell::accessoryWidth() const {
  // A custom view reserves its own width plus the margin, so a 51-point view takes 66; built-in
  // types reserve fixed widths.
  if (accessoryView_) return accessoryView_->width() + kContentMargin;
  switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator: return kDisclosureWidth;
    case TableViewCellAccessoryType::Checkmark: return kCheckmarkWidth;
    case TableViewCellAccessoryType::DetailButton:
    case TableViewCellAccessoryType::DetailDisclosureButton: return kDetailButtonWidth;
    case TableViewCellAccessoryType::None: break;
  }
  return 0;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  // The old view is removed first; showSelection then inserts the new one if the cell is selected
  // or highlighted at that moment.
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  showSelection();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    // The background view fills the cell at index 0, behind the content view and behind the
    // selected background, which goes just below the content view.
    backgroundView_->setFrame(bounds());
    backgroundView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    insertSubview(backgroundView_, 0);
  }
}

// The animated flag is ignored here and in setHighlighted; the change shows at once.
void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  showSelection();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  showSelection();
}

void TableViewCell::showSelection() {
  // Selection and highlight share one look: either flag shows it, but the None selection style
  // hides it even for a selected cell.
  bool shown = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  if (selectedBackgroundView_) {
    // Checking the superview stops repeated calls from inserting the view twice; it goes below the
    // content view so the labels stay on top.
    if (shown && selectedBackgroundView_->superview() != this) {
      selectedBackgroundView_->setFrame(bounds());
      selectedBackgroundView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
      insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    } else if (!shown && selectedBackgroundView_->superview() == this) {
      selectedBackgroundView_->removeFromSuperview();
    }
  }
  // Labels made in the constructor have white highlighted text, so they turn white while the
  // selection shows.
  propagateHighlight(*contentView_, shown);
  setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool) {
  editing_ = editing;
  setNeedsLayout();
}

void TableViewCell::setShowsReorderControl(bool shows) {
  showsReorderControl_ = shows;
  setNeedsLayout();
}

void TableViewCell::setSeparator(bool shown, const Color& color, const EdgeInsets& inset) {
  separatorShown_ = shown;
  separatorColor_ = color;
  separatorInset_ = inset;
  setNeedsDisplay();
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  // editingStyle_ starts as None, so the delete control stays hidden until the style becomes
  // Delete.
  bool deletes = editing_ && editingStyle_ == TableViewCellEditingStyle::Delete;
  double left = deletes ? kEditingControlWidth : 0;
  for (auto& sub : subviews()) {
    if (!dynamic_cast<DeleteControl*>(sub.get())) continue;
    sub->setHidden(!deletes);
    sub->setFrame({0, 0, kEditingControlWidth, b.height()});
  }
  bool reorder = editing_ && showsReorderControl_;
  // While the grip shows it takes the right edge in place of the accessory. For a 320-point cell
  // with both the delete control and the grip, the content view starts at x = 38 and is 320 - 38 -
  // 38 = 244 wide.
  double accessory = reorder ? kReorderControlWidth : accessoryWidth();
  contentView_->setFrame({left, 0, std::max(0.0, b.width() - left - accessory), b.height()});
  reorderControl_->setHidden(!reorder);
  // The grip is framed at the right edge even while hidden, and is brought to the front so it sits
  // above any accessory view.
  reorderControl_->setFrame({b.width() - kReorderControlWidth, 0, kReorderControlWidth, b.height()});
  bringSubviewToFront(reorderControl_.get());
  if (accessoryView_) {
    Size s = accessoryView_->frame().size;
    // A custom accessory keeps its own size, sits kContentMargin in from the right edge and is
    // centred vertically.
    accessoryView_->setFrame({b.width() - kContentMargin - s.width, (b.height() - s.height) / 2, s.width, s.height});
  }
  layoutStyle();
}

void TableViewCell::layoutStyle() {
  Rect c = contentView_->bounds();
  double x = kContentMargin;
  // The image shrinks only to fit the content height, keeping its aspect ratio. A 40 by 60 image
  // in a 44-point row becomes about 29.3 by 44 at x = 15, and the labels start near 59.3.
  if (auto& image = imageView_->image()) {
    Size s = image->size();
    double h = std::min(s.height, c.height());
    // A zero-height image keeps its width, which avoids dividing by zero.
    double w = s.height > 0 ? s.width * h / s.height : s.width;
    imageView_->setFrame({x, (c.height() - h) / 2, w, h});
    x += w + kContentMargin;
  } else {
    imageView_->setFrame({});
  }
  double right = c.width() - kContentMargin;
  // The labels never get a negative width when the margins and the image leave no room.
  double width = std::max(0.0, right - x);
  switch (style_) {
    case TableViewCellStyle::Default: textLabel_->setFrame({x, 0, width, c.height()}); break;
    case TableViewCellStyle::Subtitle: {
      double th = textLabel_->font().lineHeight(), dh = detailTextLabel_->font().lineHeight();
      // The two lines are centred as a block; with line heights of 20 and 15 in a 44-point row,
      // the title starts at 4.5 and the subtitle at 24.5.
      double top = (c.height() - th - dh) / 2;
      textLabel_->setFrame({x, top, width, th});
      detailTextLabel_->setFrame({x, top + th, width, dh});
      break;
    }
    case TableViewCellStyle::Value1: {
      // The title takes the width sizeThatFits reports, capped at the room left, and the detail
      // fills the rest after a 6-point gap; its right alignment pushes its text to the far edge.
      double tw = std::min(width, textLabel_->sizeThatFits({0, 0}).width);
      textLabel_->setFrame({x, 0, tw, c.height()});
      double dx = x + tw + kLabelGap;
      detailTextLabel_->setFrame({dx, 0, std::max(0.0, right - dx), c.height()});
      break;
    }
    case TableViewCellStyle::Value2: {
      // The title always gets the full 67-point column, even when the content view is narrower;
      // the detail starts at x + 73.
      textLabel_->setFrame({x, 0, kValue2ColumnWidth, c.height()});
      double dx = x + kValue2ColumnWidth + kLabelGap;
      detailTextLabel_->setFrame({dx, 0, std::max(0.0, right - dx), c.height()});
      break;
    }
  }
}

void TableViewCell::draw(Painter& painter, const Rect& rect) {
  // Built-in accessories are drawn only when there is no accessory view and the grip is hidden,
  // the same case in which layoutSubviews reserved their width.
  if (!accessoryView_ && !(editing_ && showsReorderControl_)) {
    // The glyph is centred in the reserved width and shifted 4 points left; a disclosure indicator
    // in a 320-point rect gets cx = 320 - 16.5 - 4 = 299.5.
    double cx = rect.maxX() - accessoryWidth() / 2 - 4, cy = rect.midY();
    switch (accessoryType_) {
      case TableViewCellAccessoryType::DisclosureIndicator:
        painter.strokePolyline({{cx - 3, cy - 6}, {cx + 3, cy}, {cx - 3, cy + 6}}, kAccessoryGray, 2);
        break;
      case TableViewCellAccessoryType::Checkmark:
        painter.strokePolyline({{cx - 7, cy}, {cx - 2, cy + 5}, {cx + 7, cy - 6}}, tintColor(), 2);
        break;
      case TableViewCellAccessoryType::DetailButton:
      case TableViewCellAccessoryType::DetailDisclosureButton:
        painter.strokeEllipse({cx - 11, cy - 11, 22, 22}, tintColor(), 1);
      {
        TextStyle info;
        info.font = Font::boldSystemFontOfSize(14);
        info.color = tintColor();
        info.alignment = TextAlignment::Center;
        painter.drawText("i", {cx - 11, cy - 11, 22, 22}, info);
      }
        break;
      case TableViewCellAccessoryType::None: break;
    }
  }
  if (separatorShown_) {
    // The separator is a half-point line half a point above the bottom, so it lies inside the
    // cell; the insets shorten it at each end, by 15 points on the left by default.
    double y = rect.maxY() - 0.5;
    painter.drawLine({rect.minX() + separatorInset_.left, y}, {rect.maxX() - separatorInset_.right, y},
                     separatorColor_, 0.5);
  }
}

std::string TableViewCell::displayText() const {
  // The text label's text stands for the cell when it has any; otherwise the base view's text is
  // used.
  if (!textLabel_->text().empty()) return textLabel_->text();
  return View::displayText();
}

}  // namespace quorlane::ui
