#pragma once
// What the senders that upload page images to an online service
// share: the online-service provider, the page count and the page due next,
// the stop flag, and an end that reaches the delegate exactly once, however
// many replies or late page images still arrive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/graphics/Image.h"
#include "printing/manager/JobSender.h"

namespace quorlane {

class InetProvider;

class OnlineJobSender : public JobSender,
                        public InetProviderDelegate,
                        public std::enable_shared_from_this<OnlineJobSender> {
 public:
  bool stopped() const { return stopped_; }
  bool ended() const { return ended_; }

  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override { reportFailure(message); }

 protected:
  // `provider` carries the requests to the service; none for a sender that
  // reaches its service otherwise.
  explicit OnlineJobSender(std::shared_ptr<InetProvider> provider);

  const std::shared_ptr<InetProvider>& provider() const { return provider_; }
  std::shared_ptr<InetProviderDelegate> self() { return shared_from_this(); }
  // Cancels this sender's own requests; other screens' requests run on.
  void stopRequests();
  // What a job the user stopped before its requests are cancelled ends
  // with: a page the receiver has taken whole may still print.
  std::string stoppedText() const;

  // Asks the delegate for page `currentPage` of `pageCount`. The
  // completion runs only while the sender lives and has not been stopped or
  // ended, so nothing is uploaded after a cancel.
  void requestPage(std::function<void(const gfx::Image& image)> completion);

  void reportFinished();
  void reportFailure(const std::string& message);

  int64_t pageCount_ = 0;
  int32_t currentPage_ = 1;
  bool stopped_ = false;

 private:
  std::shared_ptr<InetProvider> provider_;
  bool ended_ = false;
};

}  // namespace quorlane
