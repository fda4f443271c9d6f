/*
 * Keeps three maps under one mutex: type to entry (class name, archived name, factory), class name
 * to type, and stored name to class name for prefix mappings. Writing looks up the archived name
 * by dynamic type; reading maps a stored name to a class name, then to the factory. Registration
 * and prefix mapping may come in either order.
 */
#include "platform/foundation/archive/ArchiveClassRegistry.h"

#include "platform/foundation/Log.h"

namespace quorlane {

ArchiveClassRegistry& ArchiveClassRegistry::shared() {
  static ArchiveClassRegistry registry;
  return registry;
}

void ArchiveClassRegistry::registerClass(std::type_index type, const std::string& className, Factory factory) {
  std::lock_guard lock(mutex_);
  // insert_or_assign resets archivedName to the class name; the loop then restores a prefix
  // mapping configured before this registration.
  auto& entry = byType_.insert_or_assign(type, Entry{className, className, std::move(factory)}).first->second;
  // Registering again keeps a name mapping made before.
  for (const auto& [stored, name] : storedToClassName_) {
    if (name == className) entry.archivedName = stored;
  }
  byClassName_.insert_or_assign(className, type);
}

void ArchiveClassRegistry::configureKeyedArchiverFor(const std::string& className, const std::string& prefix) {
  // The class name must be longer than the prefix and begin with it; "HX" alone, or "Printer" with
  // prefix "HX", is skipped.
  if (className.size() <= prefix.size() || className.compare(0, prefix.size(), prefix) != 0) {
    QLOG_INFO("NSCoder: skip {} - no {} prefix found!", className, prefix);
    return;
  }
  std::string mapped = className.substr(prefix.size());
  {
    std::lock_guard lock(mutex_);
    storedToClassName_[mapped] = className;
    if (auto it = byClassName_.find(className); it != byClassName_.end()) {
      byType_.at(it->second).archivedName = mapped;
    }
  }
  QLOG_INFO("NSCoder: map {} to {}", className, mapped);
}

std::optional<std::string> ArchiveClassRegistry::archivedNameFor(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = byType_.find(type);
  if (it == byType_.end()) return std::nullopt;
  return it->second.archivedName;
}

std::optional<std::string> ArchiveClassRegistry::classNameFor(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = byType_.find(type);
  if (it == byType_.end()) return std::nullopt;
  return it->second.className;
}

const ArchiveClassRegistry::Entry* ArchiveClassRegistry::entryForStoredName(const std::string& storedName) const {
  auto mapped = storedToClassName_.find(storedName);
  // Called with mutex_ held. A name without a mapping is taken as a class name, so "Printer" and
  // "HXPrinter" reach the same entry; at() finds every type in byClassName_, since registerClass
  // adds both.
  const std::string& className = mapped == storedToClassName_.end() ? storedName : mapped->second;
  auto it = byClassName_.find(className);
  return it == byClassName_.end() ? nullptr : &byType_.at(it->second);
}

std::shared_ptr<Coding> ArchiveClassRegistry::makeObject(const std::string& storedName) const {
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    auto entry = entryForStoredName(storedName);
    if (!entry) return nullptr;
    factory = entry->factory;
  }
  return factory();
}

bool ArchiveClassRegistry::knows(const std::string& storedName) const {
  std::lock_guard lock(mutex_);
  return entryForStoredName(storedName) != nullptr;
}

}  // namespace quorlane
