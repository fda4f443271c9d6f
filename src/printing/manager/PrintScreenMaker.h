#pragma once
// The screens the print manager opens but cannot build, as they sit above
// it: the preview of a content and the status of a job. The application
// installs its maker at launch; without one the manager opens no preview
// and its jobs show no status.

#include <memory>

namespace quorlane {

namespace ui {
class ViewController;
}
class PageProvider;
class PrintStatus;

class PrintScreenMaker {
 public:
  virtual ~PrintScreenMaker() = default;

  // The preview of `provider`, in the container it is presented in.
  virtual std::shared_ptr<ui::ViewController> makePreview(const std::shared_ptr<PageProvider>& provider) = 0;
  // A status for the manager's jobs.
  virtual std::shared_ptr<PrintStatus> makeStatus() = 0;

  // The maker in use, or null.
  static std::shared_ptr<PrintScreenMaker> shared();
  static void setShared(std::shared_ptr<PrintScreenMaker> maker);
};

}  // namespace quorlane
