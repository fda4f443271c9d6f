#pragma once
// One like or dislike of the online printers hub on its way to the service,
// and what its answer may still do when it comes. A like's echoed printer
// joins the printer list and becomes the selected printer, unless the user
// chose another printer after tapping it: a late answer never takes a
// choice back. A session that ends meanwhile ends the request with it: its
// answer has no account left to act for.

#include <functional>
#include <memory>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/foundation/NotificationCenter.h"

namespace quorlane {

class HXPrinter;

class FavouriteChange : public InetProviderDelegate {
 public:
  // Sends "like" (the service echoes the printer) or "dislike" for
  // `printer`; `listChanged` runs once a like's printer has joined the list.
  static void send(const HXPrinter& printer, bool like, std::function<void()> listChanged);

  void inetProvider_ChangePrintersFinished(const std::shared_ptr<HXPrinter>& printer) override;

 private:
  void sessionChanged();

  std::shared_ptr<HXPrinter> chosen_;  // the selected printer when the request went out
  std::function<void()> listChanged_;
  NotificationCenter::Observer sessionObserver_;
  bool ended_ = false;
};

}  // namespace quorlane
