#pragma once
// A row of a message list: sender in bold, subject below, date at the right.

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace quorlane {

class EmailCell : public ui::TableViewCell {
 public:
  EmailCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "EmailCell"; }

  static double preferredHeight() { return 50; }

  const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
  void setDateLabel(std::shared_ptr<ui::Label> label) { dateLabel_ = std::move(label); }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> dateLabel_;
};

}  // namespace quorlane
