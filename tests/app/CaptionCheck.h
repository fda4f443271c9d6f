#pragma once
// Whether captions show whole: a label's text within its frame, and each
// row's caption inside its cell and each section header's title inside its
// header.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace quorlane::test {

// Whether the label shows all of its text: on one line within its width, or
// wrapped within its height and its number of lines.
inline bool fits(const ui::Label& label) {
  const ui::Rect b = label.bounds();
  const ui::Font font = label.fittedFont();
  constexpr double kSlack = 0.5;
  if (label.numberOfLines() == 1) {
    return font.widthOfText(label.text()) <= b.width() + kSlack && font.lineHeight() <= b.height() + kSlack;
  }
  double needed = font.sizeOfText(label.text(), {b.width(), 0}).height;
  double room = b.height();
  if (label.numberOfLines() > 0) room = std::min(room, label.numberOfLines() * font.lineHeight());
  return needed <= room + kSlack;
}

// The captions of the table's rows and section headers on screen that are
// cut: not whole inside the cell or header that holds them, or not fitting
// their own frame. Each as "where: text".
inline std::vector<std::string> cutCaptions(ui::TableView& table, const std::string& where) {
  std::vector<std::string> cut;
  size_t checked = 0;
  // A section header's label keeps the header's width from its inset on,
  // so there the text itself must end inside the header.
  auto check = [&](const ui::Label& label, const ui::View& holder, bool textOnly) {
    if (label.text().empty() || label.isHidden()) return;
    ++checked;
    ui::Rect frame = label.convertRectToView(label.bounds(), &holder);
    if (textOnly) frame.size.width = std::min(frame.width(), label.fittedFont().widthOfText(label.text()));
    const ui::Rect room = holder.bounds();
    constexpr double kSlack = 0.5;
    const bool inside = frame.x() >= room.x() - kSlack && frame.y() >= room.y() - kSlack &&
                        frame.maxX() <= room.maxX() + kSlack && frame.maxY() <= room.maxY() + kSlack;
    if (!inside || !fits(label)) cut.push_back(where + ": \"" + label.text() + "\"");
  };
  std::vector<ui::Label*> labels;
  std::function<void(ui::View&)> collect = [&](ui::View& view) {
    if (auto* label = dynamic_cast<ui::Label*>(&view)) labels.push_back(label);
    for (const auto& sub : view.subviews()) collect(*sub);
  };
  for (int section = 0; section < table.numberOfSections(); ++section) {
    if (auto header = table.headerViewForSection(section)) {
      labels.clear();
      collect(*header);
      for (auto* label : labels) check(*label, *header, true);
    }
    for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
      auto cell = table.cellForRowAtIndexPath({section, row});
      if (!cell) continue;
      labels.clear();
      collect(*cell);
      for (auto* label : labels) check(*label, *cell, false);
    }
  }
  if (checked == 0) cut.push_back(where + ": no caption on screen");
  return cut;
}

}  // namespace quorlane::test
