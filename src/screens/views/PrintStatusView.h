#pragma once
// The progress overlay of a print job: a status text (wrapped, the box
// growing with it, so a failure shows whole), a page counter, a
// progress bar for the transports that report byte progress, and Cancel.
// It is the status of the print manager's jobs: laid over the top modal
// screen while a job runs, with the senders' own texts in its text label.
// "SETPRINTPROGRESS" may arrive on any thread; the bar moves on the main
// thread.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "printing/manager/PrintStatus.h"
#include "screens/views/CustomProgressView.h"

namespace quorlane {

namespace ui {
class Button;
class Label;
}  // namespace ui

class PrintStatusView : public ui::View, public PrintStatus {
 public:
  PrintStatusView();
  const char* className() const override { return "PrintStatusView"; }

  void showInView(ui::View& host) override;
  void dismiss() override { removeFromSuperview(); }
  void layoutSubviews() override;
  // Resets the view for a job on a printer of `type`; the technology is not shown.
  void setStartedWithType(int32_t type, int32_t technology) override;
  void setPage(int64_t page, int64_t count) override;
  void setFinished(int32_t type) override;
  // Shows the failure text as it stands, whole.
  void setError(const std::string& text) override;
  void setText(const std::string& text) override;

  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& progressLabel() const { return progressLabel_; }
  const std::shared_ptr<CustomProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  bool showProgress() const { return showProgress_; }

 private:
  void setEnded(bool ended);
  void build();
  void showStatus(const std::string& text);
  void cancelBtn_Touched();

  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Label> progressLabel_;
  std::shared_ptr<CustomProgressView> progressView_;
  std::shared_ptr<ui::Button> cancelButton_;
  bool showProgress_ = false;
  // The job has ended: its end stays on screen, and Cancel does nothing.
  bool ended_ = false;
  NotificationCenter::Observer progressObserver_;
};

}  // namespace quorlane
