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
}  // namespace

HXUserProfile::HXUserProfile() { HXPerson::registerArchiveClass(); }

void HXUserProfile::attemptBackgroundLogin() {
  if (!storedToken()) return;
  if (nextCheck_ && Clock::current().now() < *nextCheck_) return;
  if (auto provider = globals().inetProvider) provider->startLogin(shared_from_this(), std::nullopt, std::nullopt);
}

void HXUserProfile::loginWithPerson(std::shared_ptr<HXPerson> person) {
  person_ = std::move(person);
  nextCheck_ = Clock::current().now() + kRenewInterval;
  NotificationCenter::defaultCenter().post(kStatusChangedNotification, this);
}

void HXUserProfile::logoutAndNotifyServer(bool notify) {
  if (auto token = storedToken(); notify && token) {
    if (auto provider = globals().inetProvider) provider->startLogout(shared_from_this(), *token);
  }
  person_.reset();
  if (auto settings = globals().settings) settings->setServerToken(std::nullopt);
  nextCheck_.reset();
  if (auto list = globals().printerList) list->removeAllInetPrinters();
  NotificationCenter::defaultCenter().post(kStatusChangedNotification, this);
}

void HXUserProfile::logoff() {
  auto token = storedToken();
  if (!token) return;
  if (auto provider = globals().inetProvider) provider->startLogoff(shared_from_this(), *token);
}

void HXUserProfile::inetProvider_Failed(const std::string& message, InetFailure kind) {
  QLOG_ERROR("UserProfile error: {}", message);
  // Only the service saying no ends the session: a network that is merely
  // down must not cost the user the token and the favourites.
  if (kind == InetFailure::Refused && person_) logoutAndNotifyServer(false);
  nextCheck_ = Clock::current().now() + kRetryInterval;
}

}  // namespace quorlane
