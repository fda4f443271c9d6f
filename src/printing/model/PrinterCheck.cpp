/*
 * Keeps the printers being checked in one list, compared by identity. begin adds a printer once,
 * pending asks whether it is listed, and end removes it and posts the checked notification.
 */
#include "printing/model/PrinterCheck.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace quorlane {

namespace {
std::vector<std::shared_ptr<HXPrinter>>& checks() {
  static std::vector<std::shared_ptr<HXPrinter>> pending;
  return pending;
}
}  // namespace

bool PrinterCheck::pending(const HXPrinter& printer) {
  const auto& all = checks();
  return std::any_of(all.begin(), all.end(), [&](const auto& p) { return p.get() == &printer; });
}

void PrinterCheck::begin(const std::shared_ptr<HXPrinter>& printer) {
  if (printer && !pending(*printer)) checks().push_back(printer);
}

void PrinterCheck::end(const std::shared_ptr<HXPrinter>& printer) {
  auto& all = checks();
  all.erase(std::remove(all.begin(), all.end(), printer), all.end());
  // Posts even when the printer was never begun or is null; the notification's object is then
  // null.
  NotificationCenter::defaultCenter().post(kCheckedNotification, printer.get());
}

}  // namespace quorlane
