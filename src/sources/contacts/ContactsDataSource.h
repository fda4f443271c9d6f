#pragma once
// Reads the address book into the contacts list, grouped by index
// character, and turns the ticked contacts into the text that is printed.
// Access is asked for on a worker thread; the answer is handled on the main
// thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/kits/addressbook/AddressBook.h"
#include "sources/contacts/Contact.h"
#include "sources/contacts/ContactsDataSourceDelegate.h"

namespace quorlane {

class ContactsDataSource : public std::enable_shared_from_this<ContactsDataSource> {
 public:
  // Reads `book` (the configured one when null).
  explicit ContactsDataSource(std::shared_ptr<addressbook::AddressBook> book = nullptr);

  std::weak_ptr<ContactsDataSourceDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<ContactsDataSourceDelegate> delegate) { delegate_ = std::move(delegate); }

  // Asks for access; the delegate hears the outcome later.
  void start();

  std::vector<Contact>& contacts() { return contacts_; }
  const std::vector<ContactSection>& sections() const { return sections_; }
  int selectedCount() const;
  // The print text of the ticked contacts, in list order.
  std::vector<std::string> generateStrings() const;

  void accessAddressBook();
  void reportAccessError();

  // The index character of a name's key: "A" to "Z", else "#".
  static char16_t orderCharFor(const std::string& key);

 private:
  std::shared_ptr<addressbook::AddressBook> book_;
  std::weak_ptr<ContactsDataSourceDelegate> delegate_;
  std::vector<Contact> contacts_;
  std::vector<ContactSection> sections_;
};

}  // namespace quorlane
