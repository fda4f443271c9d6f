#include "sources/cloud/BoxController.h"

#include "platform/foundation/Localization.h"

namespace quorlane {

void BoxController::viewDidLoad() {
  CloudBrowserController::viewDidLoad();
  setTitle("Box Cloud");
  setAccountTitle(localized("loading.file.text"));
  resetWalk(kRootId);
  getFolderItemsWithID(kRootId);
}

void BoxController::btnLogin_Touched() {
  if (isAuthorized_) {
    signOut();
  } else {
    signIn();
  }
}

void BoxController::getFolderItemsWithID(const std::string& folderId) {
  setIsRoot(folderId == kRootId);
  setNetworkActivity(true);
}

}  // namespace quorlane
