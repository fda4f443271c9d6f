#pragma once
// What the contacts screen hears from the address-book reader, on the main
// thread.

namespace quorlane {

class ContactsDataSourceDelegate {
 public:
  virtual ~ContactsDataSourceDelegate() = default;
  virtual void contactsDataSource_Updated() = 0;
  virtual void contactsDataSource_AccessError() = 0;
};

}  // namespace quorlane
