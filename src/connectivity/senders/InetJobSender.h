#pragma once
// The sender of online-service printers. It registers the job with the
// service, fetches the job's file key, uploads every page as a JPEG (in the
// "AES0" format when the profile asks for encryption) and finally marks the
// job complete, or cancelled when the user stops it or the job fails. One
// page is in flight at a time.

#include <memory>
#include <optional>
#include <string>

#include "connectivity/senders/OnlineJobSender.h"

namespace quorlane {

class InetJobSender : public OnlineJobSender {
 public:
  static constexpr int kJpegQuality = 90;

  explicit InetJobSender(std::shared_ptr<InetProvider> provider);
  ~InetJobSender() override;

  void stop() override;

  void inetProvider_PrePostFinished(const std::string& jobId, const std::optional<std::string>& postAddress) override;
  void inetProvider_MakeKeyFinished(const std::optional<std::string>& fileKey) override;
  void inetProvider_PostImageInetFinished() override;
  void inetProvider_UpdateJobFinished() override;
  void inetProvider_Error(const std::string& message) override;

  const std::optional<std::string>& jobId() const { return jobId_; }

 protected:
  void startPages(int64_t count) override;

 private:
  void postNextPage();
  void postImage(const gfx::Image& image);
  // Withdraws the job at the service, then ends it with `message`.
  void abandonJob(const std::string& message);

  std::optional<std::string> jobId_;
  std::optional<std::string> postAddress_;
  std::optional<std::string> encryptKey_;
  // The end to report once the service has withdrawn the job.
  std::optional<std::string> pendingFailure_;
};

}  // namespace quorlane
