/*
 * Wraps a library context. The constructor stores the wrapper as the context's user data so that
 * the authentication callback can find it through of(). close() detaches the wrapper before
 * freeing the context.
 */
#include "connectivity/smb/SMBContext.h"

#include <libsmbclient.h>

#include "connectivity/smb/SMBAuth.h"
#include "connectivity/smb/SMBManager.h"

namespace quorlane {

SMBContext::SMBContext(SMBCCTX* context) : context_(context) { smbc_setOptionUserData(context_, this); }

SMBContext::~SMBContext() { close(); }

std::shared_ptr<const SMBAuth> SMBContext::userData() const {
  std::lock_guard lock(mutex_);
  return auth_;
}

void SMBContext::setUserData(std::shared_ptr<const SMBAuth> auth) {
  std::lock_guard lock(mutex_);
  auth_ = std::move(auth);
}

void SMBContext::close() {
  if (!context_) return;
  std::lock_guard lock(SMBManager::libraryMutex());
  // The purge runs under the library-wide lock, and a null purge function is skipped.
  if (auto purge = smbc_getFunctionPurgeCachedServers(context_)) purge(context_);
  // Detached before the free; context_ then turns null, so a second close() returns at once.
  smbc_setOptionUserData(context_, nullptr);
  smbc_free_context(context_, 1);
  context_ = nullptr;
}

SMBContext* SMBContext::of(SMBCCTX* context) {
  return context ? static_cast<SMBContext*>(smbc_getOptionUserData(context)) : nullptr;
}

}  // namespace quorlane
