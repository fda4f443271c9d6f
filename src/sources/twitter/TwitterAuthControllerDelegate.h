#pragma once
// What the owner of the Twitter sign-in hears: the account holds an access
// token now. The owner closes the sign-in screen.

namespace quorlane {

class TwitterAuthControllerDelegate {
 public:
  virtual ~TwitterAuthControllerDelegate() = default;
  virtual void authController_Done() = 0;
};

}  // namespace quorlane
