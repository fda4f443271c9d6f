#pragma once
// The application's persisted preferences, once-only flags and account data:
// one dictionary, written to "settings.archive" in Documents after every
// change. Created once at launch before every other process-wide object;
// main thread only.
//
// A key that was never stored, or was removed, reads as its default. A key
// can also hold the null marker (setNullableObject with a null Value): it is
// present but empty and reads as none, NO or 0, never as the default. A value
// of the wrong type (a damaged or foreign archive) reads the same way.
//
// The IMAP password and the online service's session token are not part of
// the dictionary: they live in the password store. The Google access token
// lives in memory only.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/foundation/archive/ArchiveFile.h"

namespace quorlane {

class Settings {
 public:
  static constexpr const char* kFileName = "settings.archive";
  static constexpr const char* kDefaultHxServer = "hx.kestrune.com";
  static constexpr const char* kDefaultQfbServer = "print.kestrune.com";
  static constexpr int32_t kDefaultImapPort = 143;
  // Where the IMAP password is kept in the password store.
  static constexpr const char* kImapPasswordService = "imap";
  static constexpr const char* kImapPasswordAccount = "imapPassword";
  // Where the online service's session token is kept in the password store.
  static constexpr const char* kServerTokenService = "onlineService";
  static constexpr const char* kServerTokenAccount = "serverToken";

  // Reads the file. A file that cannot be read is moved aside and logged,
  // and the store starts empty.
  Settings();

  static std::filesystem::path path();

  // The stored value; `defaultValue` when the key is absent; a null Value
  // when the key holds the null marker.
  Value objectForKey(const std::string& key, const Value& defaultValue) const;
  // A null Value removes the key. Writes the file.
  void setObject(const Value& object, const std::string& key);
  // A null Value stores the null marker. Writes the file.
  void setNullableObject(const Value& object, const std::string& key);

  std::optional<std::string> lastRatedVersion() const;
  void setLastRatedVersion(const std::optional<std::string>& version);
  bool displayedEmailHint() const;
  void setDisplayedEmailHint(bool displayed);
  bool displayedWizardPrompt() const;
  void setDisplayedWizardPrompt(bool displayed);
  bool displayedWelcome() const;
  void setDisplayedWelcome(bool displayed);
  bool displayedKorvellinRating() const;
  void setDisplayedKorvellinRating(bool displayed);
  bool enableFBPromo() const;
  void setEnableFBPromo(bool enabled);
  std::optional<Date> promoRequestDate() const;
  void setPromoRequestDate(const std::optional<Date>& date);
  bool gallerySortAZ() const;
  void setGallerySortAZ(bool sortAZ);
  // [address, title] pairs in the user's order.
  std::optional<ValueArray> webFavorites() const;
  void setWebFavorites(const std::optional<ValueArray>& favorites);
  // [address, title, date] triples, newest first.
  std::optional<ValueArray> webHistory() const;
  void setWebHistory(const std::optional<ValueArray>& history);
  std::optional<ValueDict> windowsLogins() const;
  void setWindowsLogins(const std::optional<ValueDict>& logins);
  // The public hosts when absent.
  std::optional<std::string> hxServer() const;
  void setHxServer(const std::optional<std::string>& host);
  std::optional<std::string> qfbServer() const;
  void setQfbServer(const std::optional<std::string>& host);
  std::optional<std::string> facebookName() const;
  void setFacebookName(const std::optional<std::string>& name);
  // The picture's encoded image data.
  std::optional<Bytes> facebookImage() const;
  void setFacebookImage(const std::optional<Bytes>& image);
  std::optional<std::string> imapHost() const;
  void setImapHost(const std::optional<std::string>& host);
  int32_t imapPort() const;
  // 0 removes the key, so the port reads 143 again.
  void setImapPort(int32_t port);
  int32_t imapSecurity() const;
  void setImapSecurity(int32_t security);
  std::optional<std::string> imapUsername() const;
  void setImapUsername(const std::optional<std::string>& username);
  std::optional<std::string> imapPassword() const;
  void setImapPassword(const std::optional<std::string>& password);
  std::optional<std::string> selectedPrinterId() const;
  void setSelectedPrinterId(const std::optional<std::string>& printerId);
  std::optional<std::string> serverToken() const;
  void setServerToken(const std::optional<std::string>& token);
  std::optional<std::string> googleAccount() const;
  void setGoogleAccount(const std::optional<std::string>& account);
  std::optional<std::string> googleRefreshToken() const;
  void setGoogleRefreshToken(const std::optional<std::string>& token);

  // Memory only; never written.
  const std::optional<std::string>& googleAccessToken() const { return googleAccessToken_; }
  void setGoogleAccessToken(std::optional<std::string> token) { googleAccessToken_ = std::move(token); }

  // Clears host, port, security, user name and password of the process-wide
  // instance; afterwards "imapSecurity" holds 0 and the other keys are absent.
  static void resetImapSettings();

 private:
  void load();
  // Writes the file whole after a change to `key` (empty for none); a
  // failure is told to the user, naming what was not saved and why.
  void save(std::string_view key);
  // Whether `key` already holds `object` on disk as in memory; an absent key
  // holds a null `object` when `absentIsNull`.
  bool holds(const Value& object, const std::string& key, bool absentIsNull) const;
  bool boolForKey(const std::string& key, bool fallback) const;
  int32_t intForKey(const std::string& key, int32_t fallback) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  std::optional<std::string> hostForKey(const std::string& key, const char* fallback) const;
  template <class T>
  std::optional<T> typedForKey(const std::string& key) const;
  template <class T>
  void setOptional(const std::optional<T>& value, const std::string& key);
  void moveSecretsToPasswordStore();
  // Stores `secret` in the password store; none removes it. The copy of an
  // older file under `key` leaves the file.
  void storeSecret(const std::optional<std::string>& secret, const char* key, const char* service,
                   const char* account);

  ValueDict store_;
  // The file as last read or written whole from store_; none when it may
  // not hold store_.
  std::optional<ArchiveFile::Stamp> written_;
  // What the failed writes since the last that succeeded did not save, as
  // the user has been told it.
  std::set<std::string_view> toldUnsaved_;
  std::optional<std::string> googleAccessToken_;
};

}  // namespace quorlane
