#include "platform/kits/signin/GoogleSession.h"

#include <utility>

namespace quorlane::kits {

GoogleSession::GoogleSession()
    : signedOut_(NotificationCenter::defaultCenter().addObserver(GoogleSignIn::kSignedOutNotification, nullptr,
                                                                 [this](const Notification&) { signedOut(); })) {}

void GoogleSession::signInSilently() {
  auto& client = GoogleSignIn::sharedInstance();
  renewing_ = client.hasPreviousSignIn();
  client.signInSilently();
}

std::optional<std::string> GoogleSession::answered(const std::optional<GoogleUser>& user,
                                                   const std::optional<std::string>& error) {
  const bool renewal = std::exchange(renewing_, false);
  signedIn_ = !error && user;
  // A renewal ended by a sign-out, or refused for good (which signs out),
  // leaves nothing kept: the screen shows it signed out without a word.
  // One that failed otherwise keeps the sign-in for the next opening, and
  // this one has no token to send.
  if (signedIn_ || !renewal || !error || !GoogleSignIn::sharedInstance().hasPreviousSignIn()) return std::nullopt;
  return error;
}

void GoogleSession::signedOut() {
  signedIn_ = false;
  renewing_ = false;
}

}  // namespace quorlane::kits
