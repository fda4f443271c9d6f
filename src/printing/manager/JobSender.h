#pragma once
// Base of every object that delivers one print job over one transport. The
// print manager creates the sender the printer calls for, sets its options,
// starts it with the number of pages, the printer and the delegate, and
// stops it when the user cancels; the sender reports back only through its
// delegate.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "printing/manager/JobSenderDelegate.h"

namespace quorlane {

class HXPrinter;

// Which sender a printer's type and protocol call for.
enum class JobSenderKind { None, Lpd, Ipp, Bjnp, Wsd, StarMicron, Raw, Ptp, Inet, Smb, Google, Bluetooth };

class JobSender {
 public:
  virtual ~JobSender() = default;

  // Starts a job of `count` pages per copy on `printer`, the selected printer
  // and its profile as they were when the job started, so the job keeps to
  // them whatever the user selects meanwhile. The sender reports to
  // `delegate`, held weakly. Main thread.
  void startJob(int64_t count, std::shared_ptr<const HXPrinter> printer, std::weak_ptr<JobSenderDelegate> delegate);
  // Cancels the job; main thread.
  virtual void stop() {}

  // Read only by the online-service sender.
  bool encryptIfPossible() const { return encryptIfPossible_; }
  void setEncryptIfPossible(bool value) { encryptIfPossible_ = value; }
  // Read only by the Bluetooth sender.
  const std::optional<std::string>& currentQuality() const { return currentQuality_; }
  void setCurrentQuality(std::optional<std::string> value) { currentQuality_ = std::move(value); }

 protected:
  // Starts the job once its printer and delegate are set; main thread.
  virtual void startPages(int64_t count) { (void)count; }

  // The printer of the running job; null when none was selected.
  const std::shared_ptr<const HXPrinter>& printer() const { return printer_; }
  // The delegate of the running job, or null once it is gone.
  std::shared_ptr<JobSenderDelegate> delegate() const { return delegate_.lock(); }
  // The copies the job's profile asks for, at least one.
  int32_t copiesOfPrinter() const;
  // Reports the job's end to the delegate: finished without `error`, else
  // failed with it. Main thread.
  void reportEnd(const std::optional<std::string>& error) const;
  // Shows `text` in the job's status; from any thread, the text reaches the
  // delegate on the main thread.
  void postStatusText(std::string text) const;

  // Moves to the next page of a job that prints every page of each copy in
  // turn; false after the last page of the last copy.
  static bool advancePage(int32_t& pageNo, int32_t& copyNo, int64_t pageCount, int32_t copyCount) {
    if (++pageNo <= pageCount) return true;
    if (copyNo >= copyCount) return false;
    ++copyNo;
    pageNo = 1;
    return true;
  }

 private:
  std::shared_ptr<const HXPrinter> printer_;
  std::weak_ptr<JobSenderDelegate> delegate_;
  bool encryptIfPossible_ = false;
  std::optional<std::string> currentQuality_;
};

}  // namespace quorlane
