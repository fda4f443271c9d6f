#pragma once
// The classes that keyed archives can hold, by name. Every class derived from
// Coding registers once, before the first archive is written or read, with
// the name it is written under (its own class name); a stored name then maps
// back to a factory. Thread-safe.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>

#include "platform/foundation/archive/Coding.h"

namespace quorlane {

class ArchiveClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Coding>()>;

  static ArchiveClassRegistry& shared();

  template <class T>
  void registerClass(const std::string& className) {
    static_assert(std::is_base_of_v<Coding, T>, "archived classes implement Coding");
    registerClass(typeid(T), className, [] { return std::make_shared<T>(); });
  }
  void registerClass(std::type_index type, const std::string& className, Factory factory);

  // Archives write a class whose name begins with the prefix under the name
  // without it ("HXPrinter" as "Printer"), and read that name back as the
  // class; either name reads. A class without the prefix is left alone.
  void configureKeyedArchiverFor(const std::string& className, const std::string& prefix);

  // The name written for an object of this dynamic type; none when the type
  // was never registered.
  std::optional<std::string> archivedNameFor(std::type_index type) const;
  // The registered class name of a type, for messages.
  std::optional<std::string> classNameFor(std::type_index type) const;
  // A new object of the class stored under that name; null when unknown.
  std::shared_ptr<Coding> makeObject(const std::string& storedName) const;
  bool knows(const std::string& storedName) const;

 private:
  struct Entry {
    std::string className;
    std::string archivedName;
    Factory factory;
  };
  const Entry* entryForStoredName(const std::string& storedName) const;

  mutable std::mutex mutex_;
  std::map<std::type_index, Entry> byType_;
  std::map<std::string, std::type_index> byClassName_;
  std::map<std::string, std::string> storedToClassName_;
};

}  // namespace quorlane
