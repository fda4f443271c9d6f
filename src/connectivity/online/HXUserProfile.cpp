#include "connectivity/online/HXUserProfile.h"

#include "connectivity/online/HXPerson.h"
#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "printing/model/HXPrinterList.h"

namespace quorlane {

namespace {
std::optional<std::string> storedToken() {
  auto settings = globals().settings;
  return settings ? settings->serverToken() : std::nullopt;
}

// The delegate of one of the session's own requests, knowing the session
// it was sent for: its failure counts only while that session lasts, so a
// refused Logout of an account gone never ends the session signed in since
// (the service may well give the new session the same token).
class SessionRequest : public InetProviderDelegate {
 public:
  SessionRequest(std::weak_ptr<HXUserProfile> profile, uint64_t session)
      : profile_(std::move(profile)), session_(session) {}

  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Failed(const std::string& message, InetFailure kind) override {
    auto profile = profile_.lock();
    if (profile && profile->sessionsEnded() == session_) {
      profile->inetProvider_Failed(message, kind);
    } else {
      QLOG_ERROR("UserProfile error (a session that has ended): {}", message);
    }
  }

 private:
  std::weak_ptr<HXUserProfile> profile_;
  uint64_t session_;
};
}  // namespace

HXUserProfile::HXUserProfile() { HXPerson::registerArchiveClass(); }

std::shared_ptr<InetProviderDelegate> HXUserProfile::request() {
  return std::make_shared<SessionRequest>(weak_from_this(), sessionsEnded_);
}

void HXUserProfile::attemptBackgroundLogin() {
  if (!storedToken()) return;
  if (nextCheck_ && Clock::current().now() < *nextCheck_) return;
  if (auto provider = globals().inetProvider) provider->startLogin(request(), std::nullopt, std::nullopt);
}

void HXUserProfile::loginWithPerson(std::shared_ptr<HXPerson> person) {
  // A login starts a session of its own: the answers still to come for the
  // one before (the stored token's renewal refused after the user logged in
  // with the password) are no news for it.
  ++sessionsEnded_;
  person_ = std::move(person);
  nextCheck_ = Clock::current().now() + kRenewInterval;
  NotificationCenter::defaultCenter().post(kStatusChangedNotification, this);
}

void HXUserProfile::logoutAndNotifyServer(bool notify) {
  if (auto token = storedToken(); notify && token) {
    if (auto provider = globals().inetProvider) provider->startLogout(request(), *token);
  }
  ++sessionsEnded_;
  person_.reset();
  if (auto settings = globals().settings) settings->setServerToken(std::nullopt);
  nextCheck_.reset();
  if (auto list = globals().printerList) list->removeAllInetPrinters();
  NotificationCenter::defaultCenter().post(kStatusChangedNotification, this);
}

void HXUserProfile::logoff() {
  auto token = storedToken();
  if (!token) return;
  if (auto provider = globals().inetProvider) provider->startLogoff(request(), *token);
}

void HXUserProfile::inetProvider_Failed(const std::string& message, InetFailure kind) {
  QLOG_ERROR("UserProfile error: {}", message);
  // Only the service saying no ends the session, at launch (the stored
  // token's first renewal, before any person is loaded) as later: a network
  // that is merely down must not cost the user the token and the favourites.
  if (kind == InetFailure::Refused && (person_ || storedToken())) logoutAndNotifyServer(false);
  nextCheck_ = Clock::current().now() + kRetryInterval;
}

}  // namespace quorlane
