#pragma once
// Base of every object that delivers one print job over one transport. The
// print manager creates the sender the printer calls for, sets its options,
// starts it with the number of pages and stops it when the user cancels; the
// sender reports back only through the print manager.

#include <cstdint>
#include <optional>
#include <string>

namespace quorlane {

class JobSender {
 public:
  virtual ~JobSender() = default;

  // Starts a job of `count` pages per copy; main thread.
  virtual void startPages(int64_t count) { (void)count; }
  // Cancels the job; main thread.
  virtual void stop() {}

  // Read only by the online-service sender.
  bool encryptIfPossible() const { return encryptIfPossible_; }
  void setEncryptIfPossible(bool value) { encryptIfPossible_ = value; }
  // Read only by the Bluetooth sender.
  const std::optional<std::string>& currentQuality() const { return currentQuality_; }
  void setCurrentQuality(std::optional<std::string> value) { currentQuality_ = std::move(value); }

 protected:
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
  bool encryptIfPossible_ = false;
  std::optional<std::string> currentQuality_;
};

}  // namespace quorlane
