/*
 * Drives the Facebook promo composer. activate keeps one composer in a function-local static and
 * signs in first if no session is open. The finish notification then either shows an error and
 * drops the composer, or shows the composer after a short delay. When the post finishes, the
 * static releases this composer.
 */
#include "app/promo/FacebookPromoController.h"

#include <chrono>

#include "core/util/Utils.h"
#include "platform/ui/Application.h"
#include "sources/photos/FacebookHelper.h"

namespace quorlane {

namespace {
std::shared_ptr<FacebookPromoController>& held() {
  // Owns the one composer in use; replacing or resetting it ends that composer's life.
  static std::shared_ptr<FacebookPromoController> composer;
  return composer;
}
// Lets the sign-in dialog finish closing before the composer is presented.
constexpr std::chrono::milliseconds kShowDelay{500};
}  // namespace

FacebookPromoController::FacebookPromoController() {
  // The observer goes with the composer, so `this` never outlives it.
  finishedObserver_ = NotificationCenter::defaultCenter().addObserver(
      FacebookHelper::kFinishedNotification, nullptr, [this](const Notification& note) { facebookHelper_Finished(note); });
}

std::shared_ptr<FacebookPromoController> FacebookPromoController::current() { return held(); }

void FacebookPromoController::activate() {
  // A second activate during sign-in keeps the composer that is already waiting.
  if (held() && held()->authorizing()) return;
  held() = std::make_shared<FacebookPromoController>();
  held()->login();
}

void FacebookPromoController::login() {
  if (FacebookHelper::sessionIsOpen()) {
    show();
    return;
  }
  setAuthorizing(true);
  FacebookHelper::instance()->startAuthorization();
}

void FacebookPromoController::facebookHelper_Finished(const Notification& note) {
  // Ignores finish notifications that arrive when no sign-in was started by this composer.
  if (!authorizing_) return;
  authorizing_ = false;
  auto error = note.userInfo.find("error");
  if (error != note.userInfo.end()) {
    const std::string* text = error->second.string();
    Utils::alertError(text ? *text : std::string());
    // Released on the next turn of the loop: this handler still runs inside it.
    if (held().get() == this) dispatch::main([dropped = std::move(held())] {});
    return;
  }
  std::weak_ptr<FacebookPromoController> weak = std::static_pointer_cast<FacebookPromoController>(shared());
  // The weak capture means a composer that was replaced before the delay ends is not shown.
  showTimer_ = Timer(kShowDelay, [weak] {
    if (auto self = weak.lock()) self->show();
  });
}

void FacebookPromoController::viewDidLoad() {
  PromoController::viewDidLoad();
  setTitle("Facebook");
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void FacebookPromoController::startPost() {
  FacebookHelper::instance()->startShare();
  finishPost();
}

void FacebookPromoController::finishPost() {
  PromoController::finishPost();
  // Releases the static only if it still holds this composer, not a newer one.
  if (held().get() == this) held().reset();
}

}  // namespace quorlane
