#pragma once
// The password store: secrets kept per service and account, as the phone
// platform's keychain keeps them. Backed by the desktop's Secret Service
// (libsecret) when one answers; otherwise the secrets live in memory for this
// run only and one warning line says so. Secrets are never written to a file
// in the clear and never logged. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::security {

class PasswordStore {
 public:
  // Plain (not secret) fields an item carries beside its account, for callers
  // whose account text joins several values.
  using Fields = std::map<std::string, std::string>;

  static PasswordStore& shared();

  // The accounts stored for the service, oldest first (in memory: in the
  // order stored; in the keyring: by creation second, then by name).
  std::vector<std::string> accountsForService(const std::string& service);
  std::optional<std::string> passwordForService(const std::string& service, const std::string& account);
  // The fields stored with the item; empty when it has none or is missing.
  Fields fieldsForService(const std::string& service, const std::string& account);
  // Replaces an item of the same service and account. When the Secret Service
  // refuses the write, the item is kept in memory instead.
  bool setPassword(const std::string& password, const std::string& service, const std::string& account,
                   const Fields& fields = {});
  // True when an item was removed.
  bool deletePasswordForService(const std::string& service, const std::string& account);

  // True while the secrets outlive the run (a Secret Service answers).
  bool isPersistent();

  // Forgets the memory items and asks for a Secret Service again on next use.
  void reset();

 private:
  enum class Backend { Unknown, SecretService, Memory };
  struct Item {
    std::string service;
    std::string account;
    std::string password;
    Fields fields;
  };

  Backend backendLocked();
  void fallBackLocked(const std::string& reason);
  std::vector<Item>::iterator findLocked(const std::string& service, const std::string& account);
  void eraseLocked(std::vector<Item>::iterator item);

  std::mutex mutex_;
  Backend backend_ = Backend::Unknown;
  std::vector<Item> memory_;
};

}  // namespace quorlane::security
