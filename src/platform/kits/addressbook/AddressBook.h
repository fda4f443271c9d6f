#pragma once
// The address book: the vCard files (".vcf") of one folder, read afresh
// when opened. Which name comes first in a display name and by which name
// the people are sorted are settings of the user, as on the platform the
// design was made for. A folder that cannot be read means access refused.
//
// Settings (environment): QUORLANE_CONTACTS (the folder, default
// $XDG_DATA_HOME/quorlane/Contacts), QUORLANE_CONTACTS_NAME_FORMAT and
// QUORLANE_CONTACTS_SORT ("first" or "last"; default "first").

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/addressbook/AddressBookPerson.h"

namespace quorlane::addressbook {

enum class NameOrder { FirstNameFirst, LastNameFirst };

class AddressBook {
 public:
  static constexpr const char* kFolderVariable = "QUORLANE_CONTACTS";
  // A card file larger than this is skipped: thousands of cards with photos
  // stay far below it.
  static constexpr size_t kMaxFileBytes = size_t(64) << 20;
  static constexpr const char* kNameFormatVariable = "QUORLANE_CONTACTS_NAME_FORMAT";
  static constexpr const char* kSortVariable = "QUORLANE_CONTACTS_SORT";

  // The configured folder.
  AddressBook();
  explicit AddressBook(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  static NameOrder nameFormat();
  static NameOrder sortOrdering();

  // Whether the folder can be listed; `error` says why not.
  bool canRead(std::string* error = nullptr) const;
  // Reads the folder: true when it could be read (an empty folder too),
  // else false with `error` set. Files that are no vCards are skipped.
  bool load(std::string* error = nullptr);
  // Every person, in the sort ordering.
  const std::vector<AddressBookPerson>& people() const { return people_; }
  const AddressBookPerson* personWithRecordId(int32_t recordId) const;

 private:
  std::filesystem::path folder_;
  std::vector<AddressBookPerson> people_;
};

}  // namespace quorlane::addressbook
