#pragma once
// A row of one printer: its icon with a transport badge (and a warning badge
// when only a generic driver serves it), the title and description, a "not
// available" notice for printers that went offline, and a check mark for
// the chosen printer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/cells/BaseCell.h"

namespace quorlane {

namespace ui {
class TableView;
}  // namespace ui
class HXPrinter;

class PrinterCell : public BaseCell {
 public:
  // Any style asked for becomes the subtitle style.
  PrinterCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "PrinterCell"; }

  const std::shared_ptr<ui::ImageView>& indicatorView() const { return indicatorView_; }
  const std::shared_ptr<ui::ImageView>& genericView() const { return genericView_; }
  const std::shared_ptr<ui::ImageView>& checkView() const { return checkView_; }

  // None shows the "no printer" row.
  void setPrinter(const std::shared_ptr<const HXPrinter>& printer);
  // Fills the row. Discovery threads may call this and setNoPrinter: on the
  // main thread the row changes at once, from other threads it changes on
  // the main thread later, and only the latest call of either shows.
  void setType(int32_t type, const std::optional<std::string>& title, const std::optional<std::string>& description,
               const std::optional<std::string>& driver, bool online);
  void setNoPrinter();

  bool checked() const { return checked_; }
  void setChecked(bool checked);
  // A list's rows of `printers` (section 0 of `table`) after a choice: the
  // row of `selected` ticked, every other row's tick gone.
  static void markSelected(ui::TableView& table, const std::vector<std::shared_ptr<HXPrinter>>& printers,
                           const HXPrinter& selected);

  void layoutSubviews() override;

 private:
  struct Fill {
    int32_t type = 0;
    std::string title;
    std::string description;
    std::optional<std::string> driver;
    bool online = false;
  };
  // Runs `apply` now on the main thread, else queued, unless a later call
  // has replaced it by then.
  void update(std::function<void(PrinterCell&)> apply);
  void showPrinter(const Fill& fill);
  void showNoPrinter();

  std::shared_ptr<ui::ImageView> indicatorView_;
  std::shared_ptr<ui::ImageView> genericView_;
  std::shared_ptr<ui::ImageView> checkView_;
  bool checked_ = false;
  std::atomic<uint64_t> generation_{0};
};

}  // namespace quorlane
