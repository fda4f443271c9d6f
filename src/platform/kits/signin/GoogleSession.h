#pragma once
// Whether a screen of the Google account has a signed-in user to show and
// to send requests for: only once a sign-in answered with a user, and until
// the account signs out. A kept sign-in is not enough, as its renewal may
// fail and leave no token to send. The failed renewal of a kept sign-in is
// the one failure the screen tells; a screen opened with nothing kept just
// shows its sign-in button. Main thread only.

#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/signin/GoogleSignIn.h"

namespace quorlane::kits {

class GoogleSession {
 public:
  GoogleSession();
  // The sign-out's observer refers to this session.
  GoogleSession(const GoogleSession&) = delete;
  GoogleSession& operator=(const GoogleSession&) = delete;

  // Asks the shared client to renew the kept sign-in, if there is one; its
  // answer comes to the client's delegate, who hands it to answered().
  void signInSilently();
  // Takes a sign-in's answer; the error the user is to be told, if any.
  std::optional<std::string> answered(const std::optional<GoogleUser>& user, const std::optional<std::string>& error);
  // The account signed out, on this screen or another.
  void signedOut();
  bool signedIn() const { return signedIn_; }

 private:
  bool signedIn_ = false;
  // Whether the answer awaited renews a kept sign-in.
  bool renewing_ = false;
  NotificationCenter::Observer signedOut_;
};

}  // namespace quorlane::kits
