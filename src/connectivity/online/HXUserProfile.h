#pragma once
// The user's session with the online printing service: who is logged in,
// when the stored session token is next renewed in the background, and how
// the session ends. The session token itself lives in the settings and
// survives restarts; the person lives in memory only. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/foundation/Clock.h"

namespace quorlane {

class HXPerson;

class HXUserProfile : public InetProviderDelegate, public std::enable_shared_from_this<HXUserProfile> {
 public:
  static constexpr const char* kStatusChangedNotification = "USERPROFILE_STATUSCHANGED";
  static constexpr auto kRenewInterval = std::chrono::seconds(3600);
  static constexpr auto kRetryInterval = std::chrono::seconds(3);

  HXUserProfile();

  const std::shared_ptr<HXPerson>& person() const { return person_; }
  const std::optional<Clock::TimePoint>& nextCheck() const { return nextCheck_; }

  // On every activation: renews a stored token once it is due.
  void attemptBackgroundLogin();
  // Every successful login, whoever started it, starts the session here.
  void loginWithPerson(std::shared_ptr<HXPerson> person);
  void logout() { logoutAndNotifyServer(true); }
  void logoutAndNotifyServer(bool notify);
  // At termination: tells the service, keeps the token for the next start.
  void logoff();

  // Counts the sessions ended so far, by a logout or by a login that starts
  // the next: a request's failure is news only for the session it was sent for.
  uint64_t sessionsEnded() const { return sessionsEnded_; }

  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Failed(const std::string& message, InetFailure kind) override;

 private:
  // The delegate of a request of the session's own, sent for the session
  // that runs now.
  std::shared_ptr<InetProviderDelegate> request();

  std::shared_ptr<HXPerson> person_;
  std::optional<Clock::TimePoint> nextCheck_;
  uint64_t sessionsEnded_ = 0;
};

}  // namespace quorlane
