#pragma once
// The strip of section titles ("A" to "Z") at a table's right edge. A finger
// on a title, or sliding along the strip, picks that title. Scripts reach a
// title by its identifier "index.TITLE".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace quorlane::ui {

class Label;

class TableSectionIndex : public View {
 public:
  static constexpr double kWidth = 16;

  explicit TableSectionIndex(std::function<void(size_t index)> picked);
  const char* className() const override { return "TableSectionIndex"; }

  const std::vector<std::string>& titles() const { return titles_; }
  void setTitles(std::vector<std::string> titles);

  void layoutSubviews() override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  // The title row under a height in the strip, the first or last beyond
  // either end; none without titles.
  std::optional<size_t> titleAt(double y) const;
  void pick(const Touch& touch);

  std::function<void(size_t)> picked_;
  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<Label>> labels_;
  double top_ = 0;
  double rowHeight_ = 0;
  std::optional<size_t> lastPicked_;
};

}  // namespace quorlane::ui
