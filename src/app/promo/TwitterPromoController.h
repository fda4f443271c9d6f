#pragma once
// Recommends the product on Twitter: signs the user in once per run, then
// posts the typed words and the download page as one status.

#include <memory>

#include "app/promo/PromoController.h"
#include "connectivity/online/InetProviderDelegate.h"
#include "sources/twitter/TwitterAuthControllerDelegate.h"

namespace quorlane {

class TwitterPromoController : public PromoController,
                               public TwitterAuthControllerDelegate,
                               public InetProviderDelegate {
 public:
  // Replaces the composer in use by a new one and starts it.
  static void activate();
  // The composer from activation until its post is done, or null.
  static std::shared_ptr<TwitterPromoController> current();

  void login();
  void viewDidLoad() override;
  void startPost() override;
  void finishPost() override;

  // TwitterAuthControllerDelegate
  void authController_Done() override;
  // InetProviderDelegate. A failed post is told while the user sees the
  // composer, which stays open with its text; once the user has left it,
  // nothing is said.
  void inetProvider_StatusesUpdateFinished() override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Failed(const std::string& message, InetFailure kind) override;

 private:
  // The sign-in screen this composer opened, while it lives.
  std::weak_ptr<ui::ViewController> auth_;
};

}  // namespace quorlane
