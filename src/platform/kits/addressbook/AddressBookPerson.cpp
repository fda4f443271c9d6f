#include "platform/kits/addressbook/AddressBookPerson.h"

namespace quorlane::addressbook {

std::optional<std::string> AddressBookPerson::compositeName() const {
  if (firstName || lastName) {
    std::string name = firstName.value_or("");
    if (firstName && lastName) name += " ";
    return name + lastName.value_or("");
  }
  if (formattedName) return formattedName;
  return organization;
}

std::optional<std::string> AddressBookPerson::fallbackName() const {
  if (auto name = compositeName()) return name;
  if (!emails.empty()) return emails.front().value;
  if (!phones.empty()) return phones.front().value;
  return std::nullopt;
}

}  // namespace quorlane::addressbook
