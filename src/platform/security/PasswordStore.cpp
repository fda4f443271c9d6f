/*
 * Keeps secrets in the Secret Service through libsecret's password calls, under one schema with
 * service, account and fields attributes, or else in a vector held in memory. Every public call
 * takes the mutex and asks backendLocked which store to use. The first time, that requires a probe
 * write. When the keyring answers with an error, fallBackLocked switches to memory until reset(),
 * and the same call carries on there. Keyring items are not read again while memory is in use.
 * Passwords held in memory are zeroed before they are replaced or removed.
 */
#include "platform/security/PasswordStore.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"

namespace quorlane::security {

namespace {

// Three string attributes per item; the entry with a null name ends the list.
const SecretSchema kSchema = {
    "org.quorlane.Password",
    SECRET_SCHEMA_NONE,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"fields", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, {}}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A reachable service can still refuse the first write (a locked collection),
// so the probe writes and removes an item of its own.
constexpr const char* kProbeService = "org.quorlane.probe";
constexpr const char* kProbeAccount = "probe";

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Gives a fixed text when there is no error or no message.
std::string messageOf(const GError* error) { return error && error->message ? error->message : "unknown error"; }

// An item's fields travel as one JSON object in a plain attribute.
std::string encodeFields(const PasswordStore::Fields& fields) { return nlohmann::json(fields).dump(); }

// Parsing with exceptions off turns malformed text into a non-object, which yields no fields.
// Values that are not strings are skipped, so {"a":"1","b":2} gives only a=1.
PasswordStore::Fields decodeFields(const char* text) {
  PasswordStore::Fields fields;
  if (!text) return fields;
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return fields;
  for (auto& [key, value] : json.items()) {
    if (value.is_string()) fields[key] = value.get<std::string>();
  }
  return fields;
}

void wipe(std::string& secret) {
  // Zeroes the bytes in place first, because clear() alone keeps them in the buffer.
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

PasswordStore& PasswordStore::shared() {
  // Built on first use.
  static PasswordStore store;
  return store;
}

void PasswordStore::reset() {
  std::lock_guard lock(mutex_);
  while (!memory_.empty()) eraseLocked(memory_.begin());
  // Unknown makes the next call probe again.
  backend_ = Backend::Unknown;
}

PasswordStore::Backend PasswordStore::backendLocked() {
  // The answer is kept, so the probe runs once until reset() or a fall-back.
  if (backend_ != Backend::Unknown) return backend_;
  GError* raw = nullptr;
  secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, "Quorlane probe", "probe", nullptr, &raw, "service",
                             kProbeService, "account", kProbeAccount, nullptr);
  ErrorPtr error(raw);
  if (!error) {
    // Runs only after a successful write, so `raw` is still null here.
    secret_password_clear_sync(&kSchema, nullptr, &raw, "service", kProbeService, "account", kProbeAccount, nullptr);
    error.reset(raw);
  }
  if (error) {
    fallBackLocked(messageOf(error.get()));
  } else {
    backend_ = Backend::SecretService;
  }
  return backend_;
}

void PasswordStore::fallBackLocked(const std::string& reason) {
  backend_ = Backend::Memory;
  // Only the reason is logged, never a secret.
  QLOG_WARN("No Secret Service ({}): passwords are kept in memory for this run only", reason);
}

bool PasswordStore::isPersistent() {
  std::lock_guard lock(mutex_);
  return backendLocked() == Backend::SecretService;
}

std::vector<PasswordStore::Item>::iterator PasswordStore::findLocked(const std::string& service,
                                                                      const std::string& account) {
  // Linear search for the first match. setPassword keeps at most one item per service and account.
  return std::find_if(memory_.begin(), memory_.end(),
                      [&](const Item& item) { return item.service == service && item.account == account; });
}

void PasswordStore::eraseLocked(std::vector<Item>::iterator item) {
  wipe(item->password);
  memory_.erase(item);
}

std::vector<std::string> PasswordStore::accountsForService(const std::string& service) {
  std::lock_guard lock(mutex_);
  if (backendLocked() == Backend::SecretService) {
    GError* raw = nullptr;
    // SECRET_SEARCH_ALL returns every item of the service, not just one.
    GList* found = secret_password_search_sync(&kSchema, SECRET_SEARCH_ALL, nullptr, &raw, "service", service.c_str(),
                                               nullptr);
    ErrorPtr error(raw);
    if (!error) {
      std::vector<std::pair<guint64, std::string>> accounts;
      for (GList* l = found; l; l = l->next) {
        auto item = SECRET_RETRIEVABLE(l->data);
        GHashTable* attributes = secret_retrievable_get_attributes(item);
        auto account = static_cast<const char*>(g_hash_table_lookup(attributes, "account"));
        // Items without an account attribute are skipped.
        if (account) accounts.emplace_back(secret_retrievable_get_created(item), account);
        g_hash_table_unref(attributes);
      }
      g_list_free_full(found, g_object_unref);
      // The keyring keeps whole seconds; within one, the account name decides.
      std::sort(accounts.begin(), accounts.end());
      std::vector<std::string> out;
      for (auto& [created, account] : accounts) out.push_back(std::move(account));
      return out;
    }
    fallBackLocked(messageOf(error.get()));
  }
  std::vector<std::string> out;
  for (const auto& item : memory_) {
    if (item.service == service) out.push_back(item.account);
  }
  return out;
}

std::optional<std::string> PasswordStore::passwordForService(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  if (backendLocked() == Backend::SecretService) {
    GError* raw = nullptr;
    gchar* secret = secret_password_lookup_sync(&kSchema, nullptr, &raw, "service", service.c_str(), "account",
                                                account.c_str(), nullptr);
    ErrorPtr error(raw);
    if (!error) {
      // No error and no secret means the item is missing. This is not a fall-back.
      if (!secret) return std::nullopt;
      std::string out(secret);
      // Copied out before libsecret frees its own buffer.
      secret_password_free(secret);
      return out;
    }
    fallBackLocked(messageOf(error.get()));
  }
  // The memory path, also taken right after a keyring error.
  auto item = findLocked(service, account);
  if (item == memory_.end()) return std::nullopt;
  return item->password;
}

PasswordStore::Fields PasswordStore::fieldsForService(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  if (backendLocked() == Backend::SecretService) {
    GError* raw = nullptr;
    // Without SECRET_SEARCH_ALL, only the first item found is read.
    GList* found = secret_password_search_sync(&kSchema, SECRET_SEARCH_NONE, nullptr, &raw, "service", service.c_str(),
                                               "account", account.c_str(), nullptr);
    ErrorPtr error(raw);
    if (!error) {
      Fields fields;
      if (found) {
        GHashTable* attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(found->data));
        // A missing fields attribute gives a null lookup, which gives no fields.
        fields = decodeFields(static_cast<const char*>(g_hash_table_lookup(attributes, "fields")));
        g_hash_table_unref(attributes);
      }
      g_list_free_full(found, g_object_unref);
      return fields;
    }
    fallBackLocked(messageOf(error.get()));
  }
  auto item = findLocked(service, account);
  return item == memory_.end() ? Fields{} : item->fields;
}

bool PasswordStore::setPassword(const std::string& password, const std::string& service, const std::string& account,
                                const Fields& fields) {
  std::lock_guard lock(mutex_);
  if (backendLocked() == Backend::SecretService) {
    // This is the label the keyring shows for the item.
    std::string label = "Quorlane: " + service + " " + account;
    // An item is matched by all its attributes: drop the one of this account
    // first, whatever fields it had, so only one remains.
    secret_password_clear_sync(&kSchema, nullptr, nullptr, "service", service.c_str(), "account", account.c_str(),
                               nullptr);
    GError* raw = nullptr;
    // The fields attribute is written only when there are fields, so an item without fields has no
    // such attribute at all.
    if (fields.empty()) {
      secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &raw,
                                 "service", service.c_str(), "account", account.c_str(), nullptr);
    } else {
      std::string encoded = encodeFields(fields);
      secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &raw,
                                 "service", service.c_str(), "account", account.c_str(), "fields", encoded.c_str(),
                                 nullptr);
    }
    ErrorPtr error(raw);
    // The earlier clear passed no error pointer, so only a failure of the store step causes a
    // fall-back.
    if (!error) return true;
    fallBackLocked(messageOf(error.get()));
  }
  auto item = findLocked(service, account);
  if (item != memory_.end()) {
    // The old password bytes are zeroed before the new value takes their place.
    wipe(item->password);
    item->password = password;
    item->fields = fields;
  } else {
    memory_.push_back({service, account, password, fields});
  }
  // The memory path always succeeds.
  return true;
}

bool PasswordStore::deletePasswordForService(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  bool removed = false;
  if (backendLocked() == Backend::SecretService) {
    GError* raw = nullptr;
    // The result tells whether anything was removed.
    removed = secret_password_clear_sync(&kSchema, nullptr, &raw, "service", service.c_str(), "account",
                                         account.c_str(), nullptr);
    ErrorPtr error(raw);
    if (!error) return removed;
    fallBackLocked(messageOf(error.get()));
  }
  auto item = findLocked(service, account);
  // Returns false here, because a keyring error left `removed` false and memory has no such item.
  if (item == memory_.end()) return removed;
  eraseLocked(item);
  return true;
}

}  // namespace quorlane::security
