/*
 * Keeps the one screen maker the application installs in a function-local static, so shared()
 * returns null until setShared gives it one.
 */
#include "printing/manager/PrintScreenMaker.h"

namespace quorlane {

namespace {
std::shared_ptr<PrintScreenMaker>& installed() {
  static std::shared_ptr<PrintScreenMaker> maker;
  return maker;
}
}  // namespace

std::shared_ptr<PrintScreenMaker> PrintScreenMaker::shared() { return installed(); }

void PrintScreenMaker::setShared(std::shared_ptr<PrintScreenMaker> maker) { installed() = std::move(maker); }

}  // namespace quorlane
