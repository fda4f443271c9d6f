#pragma once
// A row of a table: a content view with the labels and image of its style,
// an accessory at the right edge, and the look of a selected row.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace quorlane::ui {

class ImageView;
class Label;

class TableViewCell : public View {
 public:
  TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "TableViewCell"; }

  // Width the content view gives up at the right edge for each accessory.
  static constexpr double kDisclosureWidth = 33;
  static constexpr double kCheckmarkWidth = 39;
  static constexpr double kDetailButtonWidth = 45;
  // Room the delete control takes at the left edge while editing.
  static constexpr double kEditingControlWidth = 38;
  // Room the reorder grip takes at the right edge while editing.
  static constexpr double kReorderControlWidth = 38;
  // Left inset of the labels and image of the built-in styles.
  static constexpr double kContentMargin = 15;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
  // None in the default style.
  const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  // Width the accessory takes from the content view.
  double accessoryWidth() const;

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
  // While editing, a grip at the right edge that drags the row to another
  // place; set by the table from its data source.
  bool showsReorderControl() const { return showsReorderControl_; }
  void setShowsReorderControl(bool shows);
  const std::shared_ptr<View>& reorderControl() const { return reorderControl_; }

  // The table resets the cell before handing it out again.
  virtual void prepareForReuse() {}

  // Separator line under the row, set by the table.
  void setSeparator(bool shown, const Color& color, const EdgeInsets& inset);

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override;

 private:
  friend class TableView;
  void showSelection();
  void layoutStyle();

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> reorderControl_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  bool showsReorderControl_ = false;
  bool separatorShown_ = false;
  Color separatorColor_ = Color::rgb255(200, 199, 204);
  EdgeInsets separatorInset_{0, 15, 0, 0};
};

}  // namespace quorlane::ui
