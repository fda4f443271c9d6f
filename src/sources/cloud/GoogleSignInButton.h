#pragma once
// The Google account's own sign-in button: touching it opens the interactive
// sign-in, whose redirect goes to the shared sign-in client.

#include <memory>

#include "platform/kits/signin/GoogleSession.h"
#include "screens/controls/AlphaButton.h"

namespace quorlane {

class GoogleSignInButton : public AlphaButton {
 public:
  explicit GoogleSignInButton(const ui::Rect& frame);
  const char* className() const override { return "GoogleSignInButton"; }
  // Opens the sign-in page for the scopes set in the client.
  static void startInteractiveSignIn();
  // The header of a Google screen: `account` ("Logged in as <given name>")
  // while the screen's session is signed in, else `signIn`. Answers which.
  static bool showAccountState(AlphaButton& account, GoogleSignInButton& signIn, const kits::GoogleSession& session);
};

}  // namespace quorlane
