#pragma once
// Recommends the product on Facebook: signs the user in when needed, then
// hands the download page to the share dialog. The typed words are not
// passed on: the dialog takes the link only.

#include <memory>

#include "app/promo/PromoController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

class FacebookPromoController : public PromoController {
 public:
  FacebookPromoController();

  // Replaces the composer in use by a new one and starts it, unless the one
  // in use is still signing in.
  static void activate();
  static std::shared_ptr<FacebookPromoController> current();

  bool authorizing() const { return authorizing_; }
  void setAuthorizing(bool authorizing) { authorizing_ = authorizing; }

  void login();
  void viewDidLoad() override;
  void startPost() override;
  void finishPost() override;
  // "FACEBOOKHELPER_FINISHED": the end of a sign-in, "error" in the user info on failure.
  void facebookHelper_Finished(const Notification& note);

 private:
  bool authorizing_ = false;
  NotificationCenter::Observer finishedObserver_;
  Timer showTimer_;
};

}  // namespace quorlane
