#include "screens/online/FavouriteChange.h"

#include "connectivity/online/HXUserProfile.h"
#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/online/OnlineForm.h"

namespace quorlane {

namespace {
bool loggedIn() {
  auto& profile = globals().userProfile;
  return profile && profile->person();
}
}  // namespace

void FavouriteChange::send(const HXPrinter& printer, bool like, std::function<void()> listChanged) {
  auto provider = globals().inetProvider;
  if (!provider || !loggedIn()) return;
  auto change = std::make_shared<FavouriteChange>();
  change->chosen_ = globals().currentPrinter;
  change->listChanged_ = std::move(listChanged);
  std::weak_ptr<FavouriteChange> weak = change;
  change->sessionObserver_ = NotificationCenter::defaultCenter().addObserver(
      HXUserProfile::kStatusChangedNotification, nullptr, [weak](const Notification&) {
        if (auto self = weak.lock()) self->sessionChanged();
      });
  // A like is answered by the printer joining the list; a dislike, which
  // shows nothing more, has the indicator while it runs.
  if (!like) OnlineForm::setNetworkActivity(true);
  provider->startChangePrinters(change, printer, like ? "like" : "dislike", like);
}

void FavouriteChange::sessionChanged() {
  if (ended_ || loggedIn()) return;
  ended_ = true;
  OnlineForm::setNetworkActivity(false);
  if (auto provider = globals().inetProvider) provider->stop(this);
}

void FavouriteChange::inetProvider_ChangePrintersFinished(const std::shared_ptr<HXPrinter>& printer) {
  OnlineForm::setNetworkActivity(false);
  // A dislike's answer carries no printer; the local removal stands.
  if (ended_ || !printer || !loggedIn()) return;
  auto& list = globals().printerList;
  if (!list) return;
  const auto listed = list->addPrinter(printer);
  if (list->stillSelected(chosen_)) {
    list->setSelectedPrinter(listed);
    list->reportSelectedPrinter();
  }
  if (listChanged_) listChanged_();
}

}  // namespace quorlane
