#pragma once
// The status of a print job as the print manager drives it: laid over the
// screen when the job starts, told of its pages, its end and the texts of
// its sender, and taken away when the job ends. The application's status
// view implements it; this base shows nothing, for a manager that runs
// before the application installed its screens.

#include <cstdint>
#include <string>

namespace quorlane {

namespace ui {
class View;
}

class PrintStatus {
 public:
  virtual ~PrintStatus() = default;

  // Lays the status over the whole of `host`.
  virtual void showInView(ui::View& host) { (void)host; }
  // Takes the status off the screen.
  virtual void dismiss() {}

  // Starts over for a job on a printer of `type` and `technology`.
  virtual void setStartedWithType(int32_t type, int32_t technology) {
    (void)type;
    (void)technology;
  }
  // Page `page` of `count` is on its way.
  virtual void setPage(int64_t page, int64_t count) {
    (void)page;
    (void)count;
  }
  // Every page reached a printer of `type`.
  virtual void setFinished(int32_t type) { (void)type; }
  // The job failed with `text`.
  virtual void setError(const std::string& text) { (void)text; }
  // A sender's own text about the running job.
  virtual void setText(const std::string& text) { (void)text; }
};

}  // namespace quorlane
