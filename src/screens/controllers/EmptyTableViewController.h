#pragma once
// A list screen that shows a message instead of rows when its list is empty
// or could not be read.

#include <memory>

#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class Label;
}

class EmptyTableViewController : public CustomTableViewController {
 public:
  using CustomTableViewController::CustomTableViewController;

  const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }
  void setEmptyLabel(std::shared_ptr<ui::Label> label) { emptyLabel_ = std::move(label); }

  void viewDidLoad() override;

 private:
  std::shared_ptr<ui::Label> emptyLabel_;
};

}  // namespace quorlane
