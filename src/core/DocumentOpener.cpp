/*
 * Keeps the installed opener as a weak reference; shared() answers null before installation or
 * once the application's opener is gone.
 */
#include "core/DocumentOpener.h"

namespace quorlane {

namespace {
std::weak_ptr<DocumentOpener>& installed() {
  static std::weak_ptr<DocumentOpener> opener;
  return opener;
}
}  // namespace

std::shared_ptr<DocumentOpener> DocumentOpener::shared() { return installed().lock(); }

void DocumentOpener::setShared(std::weak_ptr<DocumentOpener> opener) { installed() = std::move(opener); }

}  // namespace quorlane
