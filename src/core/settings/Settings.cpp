/*
 * Keeps the settings dictionary in memory and mirrors it to one archive file, rewriting the whole
 * file after each change. The constructor loads the file, moves a damaged one aside and migrates
 * clear-text secrets into the password store. Typed getters read the dictionary with defaults.
 * Setters go through setObject or setNullableObject, which skip the write when holds shows disk
 * and memory agree, then call save. Two fields are shared by these paths: written_ says whether
 * the file still matches memory, and toldUnsaved_ limits failure alerts to one per thing the user
 * changed.
 */
#include "core/settings/Settings.h"

#include <fmt/format.h>

#include <limits>
#include <string_view>
#include <tuple>

#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/archive/ArchiveFile.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"
#include "platform/security/PasswordStore.h"

namespace quorlane {

namespace {

constexpr const char* kLastRatedVersion = "lastRatedVersion";
constexpr const char* kDisplayedEmailHint = "displayedEmailHint";
constexpr const char* kDisplayedWizardPrompt = "displayedWizardPrompt";
constexpr const char* kDisplayedWelcome = "displayedWelcome";
constexpr const char* kDisplayedKorvellinRating = "displayedKorvellinRating";
constexpr const char* kEnableFBPromo = "enableFBPromo";
constexpr const char* kPromoRequestDate = "promoRequestDate";
constexpr const char* kGallerySortAZ = "gallerySortAZ";
constexpr const char* kWebFavorites = "webFavorites";
constexpr const char* kWebHistory = "webHistory";
constexpr const char* kWindowsLogins = "windowsLogins";
constexpr const char* kHxServer = "hxServer";
constexpr const char* kQfbServer = "qfbServer";
constexpr const char* kFacebookName = "facebookName";
constexpr const char* kFacebookImage = "facebookImage";
constexpr const char* kImapHost = "imapHost";
constexpr const char* kImapPort = "imapPort";
constexpr const char* kImapSecurity = "imapSecurity";
constexpr const char* kImapUsername = "imapUsername";
constexpr const char* kImapPassword = "imapPassword";
constexpr const char* kSelectedPrinterId = "selectedPrinterId";
constexpr const char* kServerToken = "serverToken";
constexpr const char* kGoogleAccount = "googleAccount";
constexpr const char* kGoogleRefreshToken = "googleRefreshToken";

security::PasswordStore& passwords() { return security::PasswordStore::shared(); }

// What the user calls the value kept under `key`, for the words that say it
// was not saved.
std::string_view whatIsKeptUnder(std::string_view key) {
  // Several keys share words (the five mail keys, both servers, both promotion keys), so the alert
  // set in save treats them as one thing: resetting the mail account while the disk fails alerts
  // once, not five times.
  static const std::pair<std::string_view, std::string_view> kWords[] = {
      {kLastRatedVersion, "the rating"},
      {kDisplayedEmailHint, "the mail hint shown"},
      {kDisplayedWizardPrompt, "the setup wizard's prompt shown"},
      {kDisplayedWelcome, "the welcome shown"},
      {kDisplayedKorvellinRating, "the rating prompt shown"},
      {kEnableFBPromo, "the promotion's choice"},
      {kPromoRequestDate, "the promotion's choice"},
      {kGallerySortAZ, "the gallery's order"},
      {kWebFavorites, "the favourites"},
      {kWebHistory, "the history"},
      {kWindowsLogins, "the Windows logins"},
      {kHxServer, "the online service's address"},
      {kQfbServer, "the online service's address"},
      {kFacebookName, "the Facebook account"},
      {kFacebookImage, "the Facebook account"},
      {kImapHost, "the mail account"},
      {kImapPort, "the mail account"},
      {kImapSecurity, "the mail account"},
      {kImapUsername, "the mail account"},
      {kImapPassword, "the mail account"},
      {kSelectedPrinterId, "the selected printer"},
      {kServerToken, "the online session"},
      {kGoogleAccount, "the Google account"},
      {kGoogleRefreshToken, "the Google account"},
  };
  for (const auto& [stored, words] : kWords) {
    if (stored == key) return words;
  }
  // Keys outside the table, and the empty key that save("") passes after a migration, fall back
  // here.
  return "the settings";
}

}  // namespace

Settings::Settings() { load(); }

std::filesystem::path Settings::path() { return Paths::documents() / kFileName; }

void Settings::load() {
  std::string error;
  auto bytes = ArchiveFile::read(path(), &error);
  // No bytes and no error means there is no file: the store stays empty and written_ stays none,
  // so the first setter always writes and creates the file.
  if (!bytes && error.empty()) return;  // a fresh installation
  std::optional<Value> root;
  if (bytes) root = KeyedUnarchiver::unarchivedValueWithData(*bytes, &error);
  // An archive that decodes to anything but a dictionary is handled like a damaged one.
  if (root && !root->dict()) error = "the archive holds no dictionary";
  if (!error.empty()) {
    // Keep the damaged file for inspection; the first write would destroy it.
    auto aside = ArchiveFile::moveAside(path());
    QLOG_ERROR("Settings could not be read ({}); moved aside to {}; starting with defaults", error,
               aside ? aside->string() : std::string("nowhere (rename failed)"));
    // written_ stays none here, so the first change rewrites the file from the defaults.
    return;
  }
  store_ = std::move(*root->dict());
  // Stamped before the migration, because a save during it stamps the file again.
  written_ = ArchiveFile::stamp(path());
  moveSecretsToPasswordStore();
}

// Older files kept the IMAP password and the online session's token in the
// clear. Each leaves the file only once the password store keeps it beyond
// this run: without a Secret Service it stays in the file (and is read from
// memory meanwhile), and a later start with one moves it.
void Settings::moveSecretsToPasswordStore() {
  bool moved = false;
  // For each of the two secrets, an absent key is skipped. A non-empty string is copied into the
  // store first. An empty or non-string value is erased without being copied.
  for (const auto& [key, service, account] : {std::tuple{kImapPassword, kImapPasswordService, kImapPasswordAccount},
                                              std::tuple{kServerToken, kServerTokenService, kServerTokenAccount}}) {
    auto it = store_.find(key);
    if (it == store_.end()) continue;
    if (auto secret = it->second.string(); secret && !secret->empty()) {
      passwords().setPassword(*secret, service, account);
      // continue skips the erase and leaves moved unchanged, so this key causes no write and is
      // tried again at the next launch.
      if (!passwords().isPersistent()) {
        QLOG_WARN("{} stays in the settings file until a Secret Service keeps it", key);
        continue;
      }
    }
    store_.erase(it);
    QLOG_INFO("Moved {} from the settings file into the password store", key);
    moved = true;
  }
  // One write covers both keys; the empty key makes a failure alert name "the settings".
  if (moved) save("");
}

void Settings::save(std::string_view key) {
  std::string error;
  // When archiving fails, bytes is empty and the archiver's message becomes the error; nothing is
  // written then.
  auto bytes = KeyedArchiver::archivedDataWithRootValue(Value(store_), &error);
  if (bytes) {
    if (auto problem = ArchiveFile::writeAtomically(path(), *bytes)) error = *problem;
  }
  // A failed write clears written_, so holds answers false until a write succeeds and no later
  // change is skipped as already saved.
  written_ = error.empty() ? ArchiveFile::stamp(path()) : std::nullopt;
  if (error.empty()) {
    // Every write holds every change since the last that reached the disk:
    // what the failed ones lost is saved now.
    toldUnsaved_.clear();
    return;
  }
  QLOG_ERROR("Could not write {}: {}", path().filename().string(), error);
  // Told once for each thing the user changed (the mail account is several
  // keys written one by one), until a write succeeds again.
  const std::string_view what = whatIsKeptUnder(key);
  // insert answers true only for words not yet in the set: a failing host write and then a failing
  // port write both map to "the mail account", so only the first alerts. The views point at the
  // table's literals, which last for the whole run.
  if (toldUnsaved_.insert(what).second) {
    Utils::alertError(fmt::format("Failed to save settings ({}): {}", what, error));
  }
}

bool Settings::holds(const Value& object, const std::string& key, bool absentIsNull) const {
  // After a failed write, or once the file was changed or removed behind
  // our back, it is behind: every change writes again.
  if (!written_ || ArchiveFile::stamp(path()) != written_) return false;
  auto it = store_.find(key);
  // setObject passes absentIsNull, so a null on an absent key is already true on disk;
  // setNullableObject passes false, so the same null stores the marker and writes.
  if (it == store_.end()) return absentIsNull && object.isNull();
  return it->second == object;
}

Value Settings::objectForKey(const std::string& key, const Value& defaultValue) const {
  auto it = store_.find(key);
  // A key holding the null marker is found, so the null Value comes back and not defaultValue.
  return it == store_.end() ? defaultValue : it->second;
}

void Settings::setObject(const Value& object, const std::string& key) {
  // The file is written synchronously: a value set again as it stands (the
  // stored printer restored at launch) costs no write.
  if (holds(object, key, true)) return;
  if (object.isNull()) {
    store_.erase(key);
  } else {
    store_.insert_or_assign(key, object);
  }
  save(key);
}

void Settings::setNullableObject(const Value& object, const std::string& key) {
  if (holds(object, key, false)) return;
  store_.insert_or_assign(key, object);
  save(key);
}

bool Settings::boolForKey(const std::string& key, bool fallback) const {
  Value value = objectForKey(key, fallback);
  // A stored double counts as true when it is non-zero, so 0.5 reads YES. An absent key yields the
  // fallback as a Value, read back through boolean(). The null marker, or a value boolean() cannot
  // read, gives false.
  if (auto real = std::get_if<double>(&value.storage())) return *real != 0;
  return value.boolean().value_or(false);
}

int32_t Settings::intForKey(const std::string& key, int32_t fallback) const {
  Value value = objectForKey(key, fallback);
  if (value.is<double>()) {
    double real = *value.real();
    // Both bounds are exclusive and one past each limit, so any double that truncates into int32
    // fits: 2147483647.9 gives 2147483647, -2147483648.9 gives -2147483648 and 2147483648.0 gives
    // 0. NaN fails both comparisons and gives 0.
    bool fits = real > std::numeric_limits<int32_t>::min() - 1.0 && real < std::numeric_limits<int32_t>::max() + 1.0;
    return fits ? static_cast<int32_t>(real) : 0;
  }
  // Any other type, the null marker included, reads 0 through value_or; an integer outside the
  // int32 range also reads 0 rather than wrapping.
  auto integer = value.integer().value_or(0);
  bool fits = integer >= std::numeric_limits<int32_t>::min() && integer <= std::numeric_limits<int32_t>::max();
  return fits ? static_cast<int32_t>(integer) : 0;
}

template <class T>
std::optional<T> Settings::typedForKey(const std::string& key) const {
  auto it = store_.find(key);
  if (it == store_.end()) return std::nullopt;
  // Only the exact alternative counts: there is no conversion, so a stored number never reads as a
  // string.
  if (auto typed = std::get_if<T>(&it->second.storage())) return *typed;
  return std::nullopt;
}

std::optional<std::string> Settings::stringForKey(const std::string& key) const {
  return typedForKey<std::string>(key);
}

template <class T>
void Settings::setOptional(const std::optional<T>& value, const std::string& key) {
  // None becomes a null Value, which setObject turns into removing the key, so the getter falls
  // back to its default.
  setObject(value ? Value(*value) : Value(), key);
}

std::optional<std::string> Settings::lastRatedVersion() const { return stringForKey(kLastRatedVersion); }
void Settings::setLastRatedVersion(const std::optional<std::string>& v) { setOptional(v, kLastRatedVersion); }

bool Settings::displayedEmailHint() const { return boolForKey(kDisplayedEmailHint, false); }
void Settings::setDisplayedEmailHint(bool v) { setObject(v, kDisplayedEmailHint); }
bool Settings::displayedWizardPrompt() const { return boolForKey(kDisplayedWizardPrompt, false); }
void Settings::setDisplayedWizardPrompt(bool v) { setObject(v, kDisplayedWizardPrompt); }
bool Settings::displayedWelcome() const { return boolForKey(kDisplayedWelcome, false); }
void Settings::setDisplayedWelcome(bool v) { setObject(v, kDisplayedWelcome); }
bool Settings::displayedKorvellinRating() const { return boolForKey(kDisplayedKorvellinRating, false); }
void Settings::setDisplayedKorvellinRating(bool v) { setObject(v, kDisplayedKorvellinRating); }
// Absent reads true here, unlike the displayed flags above.
bool Settings::enableFBPromo() const { return boolForKey(kEnableFBPromo, true); }
void Settings::setEnableFBPromo(bool v) { setObject(v, kEnableFBPromo); }

std::optional<Date> Settings::promoRequestDate() const { return typedForKey<Date>(kPromoRequestDate); }
void Settings::setPromoRequestDate(const std::optional<Date>& v) { setOptional(v, kPromoRequestDate); }

bool Settings::gallerySortAZ() const { return boolForKey(kGallerySortAZ, true); }
void Settings::setGallerySortAZ(bool v) { setObject(v, kGallerySortAZ); }

std::optional<ValueArray> Settings::webFavorites() const { return typedForKey<ValueArray>(kWebFavorites); }
void Settings::setWebFavorites(const std::optional<ValueArray>& v) { setOptional(v, kWebFavorites); }
std::optional<ValueArray> Settings::webHistory() const { return typedForKey<ValueArray>(kWebHistory); }
void Settings::setWebHistory(const std::optional<ValueArray>& v) { setOptional(v, kWebHistory); }
std::optional<ValueDict> Settings::windowsLogins() const { return typedForKey<ValueDict>(kWindowsLogins); }
void Settings::setWindowsLogins(const std::optional<ValueDict>& v) { setOptional(v, kWindowsLogins); }

std::optional<std::string> Settings::hostForKey(const std::string& key, const char* fallback) const {
  Value host = objectForKey(key, fallback);
  // An absent key gives the default host; the null marker or a non-string value gives none, not
  // the default.
  if (auto text = host.string()) return *text;
  return std::nullopt;
}

std::optional<std::string> Settings::hxServer() const { return hostForKey(kHxServer, kDefaultHxServer); }
void Settings::setHxServer(const std::optional<std::string>& v) { setOptional(v, kHxServer); }
std::optional<std::string> Settings::qfbServer() const { return hostForKey(kQfbServer, kDefaultQfbServer); }
void Settings::setQfbServer(const std::optional<std::string>& v) { setOptional(v, kQfbServer); }

std::optional<std::string> Settings::facebookName() const { return stringForKey(kFacebookName); }
void Settings::setFacebookName(const std::optional<std::string>& v) { setOptional(v, kFacebookName); }
std::optional<Bytes> Settings::facebookImage() const { return typedForKey<Bytes>(kFacebookImage); }
void Settings::setFacebookImage(const std::optional<Bytes>& v) { setOptional(v, kFacebookImage); }

std::optional<std::string> Settings::imapHost() const { return stringForKey(kImapHost); }
void Settings::setImapHost(const std::optional<std::string>& v) { setOptional(v, kImapHost); }
int32_t Settings::imapPort() const { return intForKey(kImapPort, kDefaultImapPort); }
void Settings::setImapPort(int32_t v) { setObject(v == 0 ? Value() : Value(v), kImapPort); }
int32_t Settings::imapSecurity() const { return intForKey(kImapSecurity, 0); }
void Settings::setImapSecurity(int32_t v) { setObject(v, kImapSecurity); }
std::optional<std::string> Settings::imapUsername() const { return stringForKey(kImapUsername); }
void Settings::setImapUsername(const std::optional<std::string>& v) { setOptional(v, kImapUsername); }

// Reads only the password store; a clear-text copy still in the file is never returned here.
std::optional<std::string> Settings::imapPassword() const {
  return passwords().passwordForService(kImapPasswordService, kImapPasswordAccount);
}
void Settings::setImapPassword(const std::optional<std::string>& v) {
  storeSecret(v, kImapPassword, kImapPasswordService, kImapPasswordAccount);
}

void Settings::storeSecret(const std::optional<std::string>& secret, const char* key, const char* service,
                           const char* account) {
  if (secret) {
    passwords().setPassword(*secret, service, account);
  } else {
    passwords().deletePasswordForService(service, account);
  }
  // A copy an older file still holds is out of date now, and must not come
  // back at the next start (a sign-out would be undone).
  if (store_.erase(key) > 0) save(key);
}

std::optional<std::string> Settings::selectedPrinterId() const { return stringForKey(kSelectedPrinterId); }
void Settings::setSelectedPrinterId(const std::optional<std::string>& v) { setOptional(v, kSelectedPrinterId); }
std::optional<std::string> Settings::serverToken() const {
  return passwords().passwordForService(kServerTokenService, kServerTokenAccount);
}
void Settings::setServerToken(const std::optional<std::string>& v) {
  storeSecret(v, kServerToken, kServerTokenService, kServerTokenAccount);
}
std::optional<std::string> Settings::googleAccount() const { return stringForKey(kGoogleAccount); }
void Settings::setGoogleAccount(const std::optional<std::string>& v) { setOptional(v, kGoogleAccount); }
std::optional<std::string> Settings::googleRefreshToken() const { return stringForKey(kGoogleRefreshToken); }
void Settings::setGoogleRefreshToken(const std::optional<std::string>& v) { setOptional(v, kGoogleRefreshToken); }

void Settings::resetImapSettings() {
  // Static: it works on the instance in globals(), not on any object it is called through, and
  // does nothing before that instance exists.
  auto settings = globals().settings;
  if (!settings) return;
  settings->setImapHost(std::nullopt);
  // Each setter writes on its own. Port 0 removes its key while security 0 is stored, and the
  // password change writes the file only if the file still held a copy.
  settings->setImapPort(0);
  settings->setImapSecurity(0);
  settings->setImapUsername(std::nullopt);
  settings->setImapPassword(std::nullopt);
}

}  // namespace quorlane
