#include "sources/cloud/GoogleSignInButton.h"

#include "platform/foundation/Localization.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "screens/online/SignInWebController.h"

namespace quorlane {

GoogleSignInButton::GoogleSignInButton(const ui::Rect& frame) : AlphaButton(frame) {
  ui::Button::setTitle(localized("google.signin.button"), ui::controlstate::Normal);
  addTarget([](ui::Control&) { startInteractiveSignIn(); }, ui::controlevent::TouchUpInside);
}

void GoogleSignInButton::startInteractiveSignIn() { SignInWebController::presentGoogleSignIn(); }

bool GoogleSignInButton::showAccountState(AlphaButton& account, GoogleSignInButton& signIn,
                                          const kits::GoogleSession& session) {
  // A kept sign-in whose renewal failed is no user to name.
  const bool signedIn = session.signedIn();
  auto& client = kits::GoogleSignIn::sharedInstance();
  signIn.setAlpha(signedIn ? 0 : 1);
  account.setAlpha(signedIn ? 1 : 0);
  if (signedIn) {
    std::string name = client.currentUser() ? client.currentUser()->givenName.value_or("") : std::string();
    account.ui::Button::setTitle("Logged in as " + name, ui::controlstate::Normal);
  }
  return signedIn;
}

}  // namespace quorlane
