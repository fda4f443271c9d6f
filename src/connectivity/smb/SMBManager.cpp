/*
 * Builds and frees SMB library contexts and keeps the user's SMB login in the password store.
 * openContext() configures a new context under the library-wide lock, installs authenticate() as
 * the login callback and attaches the stored credentials. When a server asks for a login,
 * authenticate() finds the context's SMBAuth and supplyCredentials() copies it into the library's
 * buffers. saveUserInfo() and storedCredentials() write and read one login item, and logoutFor()
 * removes them all.
 */
#include "connectivity/smb/SMBManager.h"

#include <libsmbclient.h>

#include <cstdlib>
#include <cstring>

#include "connectivity/smb/SMBContext.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/security/PasswordStore.h"

namespace quorlane {

namespace {

using security::PasswordStore;

constexpr const char* kUsernameField = "username";
constexpr const char* kWorkgroupField = "workgroup";

// Copies at most size - 1 bytes and then terminates: with size 4, "guest" becomes "gue".
void copyInto(char* buffer, int size, const std::string& value) {
  if (!buffer || size < 1) return;
  size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
}

void authenticate(SMBCCTX* context, const char*, const char*, char* workgroup, int workgroupSize, char* username,
                  int usernameSize, char* password, int passwordSize) {
  // A closed context has no wrapper in its user data, so owner, and with it auth, can be null.
  auto* owner = SMBContext::of(context);
  auto auth = owner ? owner->userData() : nullptr;
  // Without credentials the library keeps what it filled in itself.
  if (!auth) return;
  SMBManager::supplyCredentials(*auth, workgroup, workgroupSize, username, usernameSize, password, passwordSize);
}

std::optional<uint16_t> configuredPort() {
  auto text = env::text("QUORLANE_SMB_PORT");
  if (!text) return std::nullopt;
  char* end = nullptr;
  long port = std::strtol(text->c_str(), &end, 10);
  // The whole text must be a number: "445x" leaves end on 'x' and is refused, and an empty text or
  // "-5" fails the range test.
  if (*end || port <= 0 || port > 65535) {
    QLOG_WARN("QUORLANE_SMB_PORT is not a port: {}", *text);
    return std::nullopt;
  }
  return static_cast<uint16_t>(port);
}

}  // namespace

SMBManager::SMBManager() = default;

// Reads the environment on each call, so a malformed value logs a warning each time.
uint16_t SMBManager::port() { return configuredPort().value_or(kDefaultPort); }

SMBManager& SMBManager::sharedManager() {
  // Created once and never deleted, so the manager stays valid for the whole run.
  static SMBManager* manager = new SMBManager();
  return *manager;
}

std::recursive_mutex& SMBManager::libraryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::shared_ptr<SMBContext> SMBManager::openContext() {
  // The lock spans creation, options and initialisation, so no other locked library call runs
  // while the context is half set up.
  std::lock_guard lock(libraryMutex());
  SMBCCTX* context = smbc_new_context();
  if (!context) return nullptr;
  smbc_setOptionDebugToStderr(context, 1);
  smbc_setOptionFullTimeNames(context, 1);
  smbc_setOptionOpenShareMode(context, SMBC_SHAREMODE_DENY_NONE);
  smbc_setOptionSmbEncryptionLevel(context, SMBC_ENCRYPTLEVEL_NONE);
  smbc_setOptionCaseSensitive(context, 0);
  smbc_setOptionBrowseMaxLmbCount(context, 0);
  smbc_setOptionUrlEncodeReaddirEntries(context, 0);
  smbc_setOptionOneSharePerServer(context, 0);
  smbc_setOptionUseKerberos(context, 0);
  smbc_setOptionFallbackAfterKerberos(context, 1);
  smbc_setOptionNoAutoAnonymousLogin(context, 0);
  smbc_setOptionUseCCache(context, 0);
  smbc_setOptionUseNTHash(context, 0);
  // A context that fails to initialise is freed here, since no wrapper owns it yet.
  if (!smbc_init_context(context)) {
    QLOG_ERROR("Can't initialise an SMB client context");
    smbc_free_context(context, 1);
    return nullptr;
  }
  smbc_setFunctionAuthDataWithContext(context, authenticate);
  smbc_setTimeout(context, kTimeoutMilliseconds);
  smbc_setDebug(context, 0);
  // Only a valid QUORLANE_SMB_PORT sets a port; otherwise the library keeps its own.
  if (auto port = configuredPort()) smbc_setPort(context, *port);

  // Wrapped before credentials are attached, because setUserData() stores them on the wrapper that
  // the callback reaches through of().
  auto owned = std::make_shared<SMBContext>(context);
  if (auto stored = storedCredentials()) {
    setUserData(stored->username(), stored->password(), stored->workgroup(), owned);
  }
  smbc_set_context(context);
  return owned;
}

void SMBManager::closeContext(const std::shared_ptr<SMBContext>& context) {
  if (context) context->close();
}

void SMBManager::setUserData(const std::string& username, const std::string& password, const std::string& workgroup,
                             const std::shared_ptr<SMBContext>& context) {
  if (context) context->setUserData(std::make_shared<SMBAuth>(workgroup, username, password));
}

void SMBManager::logoutFor(const std::shared_ptr<SMBContext>& context) {
  auto& store = PasswordStore::shared();
  // Every account of the service is deleted, not only the one in use. Clearing the context leaves
  // its next login to the library's own values.
  for (const auto& account : store.accountsForService(kService)) store.deletePasswordForService(kService, account);
  if (context) context->setUserData(nullptr);
}

std::optional<SMBAuth> SMBManager::storedCredentials() {
  auto& store = PasswordStore::shared();
  auto accounts = store.accountsForService(kService);
  // None stored gives nullopt, and a context opened now then carries no credentials.
  if (accounts.empty()) return std::nullopt;
  // The newest: a store written before one login replaced the others may
  // still hold older ones, listed first.
  const std::string& account = accounts.back();
  auto password = store.passwordForService(kService, account);
  // An account whose password cannot be read counts as none stored, even if its fields are
  // present.
  if (!password) return std::nullopt;
  auto fields = store.fieldsForService(kService, account);
  auto username = fields.find(kUsernameField);
  auto workgroup = fields.find(kWorkgroupField);
  // Items with both fields take the names from them, so hyphens inside a name survive.
  if (username != fields.end() && workgroup != fields.end()) {
    return SMBAuth(workgroup->second, username->second, *password);
  }
  // Items stored before the fields existed: the account text split at its
  // first two hyphens.
  auto first = account.find('-');
  // With no hyphen, the whole account is the user name and the workgroup is empty.
  if (first == std::string::npos) return SMBAuth("", account, *password);
  // For "alice-HOME" the user is "alice" and the workgroup "HOME"; for "alice-HOME-2" the
  // workgroup stops at the second hyphen, giving "HOME".
  auto second = account.find('-', first + 1);
  return SMBAuth(account.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1),
                 account.substr(0, first), *password);
}

std::string SMBManager::getUserAccount() {
  auto stored = storedCredentials();
  // Falls back to kGuest when nothing is stored or its password cannot be read.
  return stored ? stored->username() : kGuest;
}

void SMBManager::saveUserInfo(const std::string& username, const std::string& password,
                              const std::string& workgroup) {
  // The account text stays "user-workgroup" for older readers; the fields
  // keep a user name or workgroup that holds a hyphen whole.
  auto& store = PasswordStore::shared();
  // User "a-b" with workgroup "W" gives the account "a-b-W", which the split in
  // storedCredentials() would read as user "a" and workgroup "b"; the fields stored beside it keep
  // the names whole.
  const std::string account = username + "-" + workgroup;
  // When the store refuses the new item, the older logins are kept instead of leaving none.
  if (!store.setPassword(password, kService, account, {{kUsernameField, username}, {kWorkgroupField, workgroup}})) {
    return;
  }
  // The login typed last is the one used and named: every reader takes the
  // first item, so an older login left beside it would win.
  for (const auto& other : store.accountsForService(kService)) {
    if (other != account) store.deletePasswordForService(kService, other);
  }
}

bool SMBManager::askForLogin(LoginAnswer answer, std::function<void()> cancel) {
  // Without an installed prompt neither callback is ever called, so the caller must handle the
  // refusal itself.
  if (!loginPrompt_) return false;
  loginPrompt_(kLoginTitle, kLoginMessage, std::move(answer), std::move(cancel));
  return true;
}

void SMBManager::supplyCredentials(const SMBAuth& auth, char* workgroup, int workgroupSize, char* username,
                                   int usernameSize, char* password, int passwordSize) {
  // An empty user name is sent as kGuest; password and workgroup go through as stored, even when
  // empty.
  copyInto(username, usernameSize, auth.username().empty() ? kGuest : auth.username());
  copyInto(password, passwordSize, auth.password());
  copyInto(workgroup, workgroupSize, auth.workgroup());
}

}  // namespace quorlane
