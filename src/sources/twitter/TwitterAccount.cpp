#include "sources/twitter/TwitterAccount.h"

#include <memory>

#include "core/Globals.h"

namespace quorlane {

TwitterAccount& TwitterAccount::shared() {
  auto& account = globals().twitterAccount;
  if (!account) account = std::make_shared<TwitterAccount>();
  return *account;
}

}  // namespace quorlane
