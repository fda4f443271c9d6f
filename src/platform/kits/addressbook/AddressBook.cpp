/*
 * Loads every .vcf file in the contacts folder into AddressBookPerson records and keeps them
 * sorted for display. load() reads the files in path order and numbers people 1, 2, 3… in reading
 * order as record ids. It then reorders them by collation keys built from the sort ordering
 * setting. Ids therefore follow the files, while positions follow the names. The name format and
 * sort order are read from environment variables on each call.
 */
#include "platform/kits/addressbook/AddressBook.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/kits/addressbook/VCardParser.h"

namespace quorlane::addressbook {

namespace {

NameOrder orderSetting(const char* variable) {
  // Only the exact value "last" selects last-name-first. An unset variable, or any other value,
  // gives first-name-first.
  return env::text(variable) == "last" ? NameOrder::LastNameFirst : NameOrder::FirstNameFirst;
}

// The collation key of a name, without regard to case or accents, so that
// "Émile" sorts among the E whatever the locale.
std::string collationKey(const std::string& text) {
  gchar* folded = g_utf8_casefold(text.c_str(), gssize(text.size()));
  // Case is folded first, then NFD splits accented letters into a base letter plus combining
  // marks, and the marks are dropped. "É" folds to "é", splits into "e" plus its accent, and
  // leaves "e".
  gchar* decomposed = g_utf8_normalize(folded, -1, G_NORMALIZE_NFD);
  std::string bare;
  for (const gchar* p = decomposed; p && *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (g_unichar_ismark(c)) continue;
    // Six bytes hold any sequence g_unichar_to_utf8 writes.
    gchar encoded[6];
    bare.append(encoded, size_t(g_unichar_to_utf8(c, encoded)));
  }
  g_free(decomposed);
  g_free(folded);
  // glib's collate key orders by the current locale, so the keys sort correctly with plain string
  // comparison.
  gchar* key = g_utf8_collate_key(bare.c_str(), gssize(bare.size()));
  std::string out(key);
  g_free(key);
  return out;
}

// The names a person is sorted by: the ordering's name, then the other one;
// a person without either sorts by the name the system shows.
std::pair<std::string, std::string> sortNames(const AddressBookPerson& person, NameOrder order) {
  if (!person.firstName && !person.lastName) return {person.fallbackName().value_or(""), ""};
  const std::string first = person.firstName.value_or("");
  const std::string last = person.lastName.value_or("");
  // An empty preferred name moves the other name first and leaves the second key empty. Last-first
  // with Jane Doe gives ("Doe", "Jane"); with no last name it gives ("Jane", "").
  if (order == NameOrder::LastNameFirst) return {last.empty() ? first : last, last.empty() ? "" : first};
  return {first.empty() ? last : first, first.empty() ? "" : last};
}

}  // namespace

AddressBook::AddressBook() {
  auto configured = env::text(kFolderVariable);
  // Without the variable, the folder is quorlane/Contacts under glib's user data directory.
  folder_ = configured ? std::filesystem::path(*configured) : std::filesystem::path(g_get_user_data_dir()) / "quorlane" / "Contacts";
}

AddressBook::AddressBook(std::filesystem::path folder) : folder_(std::move(folder)) {}

NameOrder AddressBook::nameFormat() { return orderSetting(kNameFormatVariable); }
NameOrder AddressBook::sortOrdering() { return orderSetting(kSortVariable); }

bool AddressBook::canRead(std::string* error) const {
  std::error_code failure;
  // Opening an iterator is the whole test; no file in the folder is read.
  std::filesystem::directory_iterator entries(folder_, failure);
  if (failure && error) *error = folder_.string() + ": " + failure.message();
  return !failure;
}

bool AddressBook::load(std::string* error) {
  // people_ is cleared first, so a failed load leaves the book empty rather than holding old
  // records.
  people_.clear();
  std::error_code failure;
  std::filesystem::directory_iterator entries(folder_, failure);
  if (failure) {
    if (error) *error = folder_.string() + ": " + failure.message();
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : entries) {
    const std::string extension = lowercase(entry.path().extension().string());
    // Extensions match without regard to case, so .VCF counts too. The regular-file check skips
    // directories and entries it cannot inspect, while symlinks to regular files are kept.
    if (extension == ".vcf" && entry.is_regular_file(failure)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string problem;
    // A file over kMaxFileBytes, or one that cannot be read, is logged and skipped, so one bad
    // file does not fail the whole load.
    const auto bytes = BoundedFile::read(file, kMaxFileBytes, &problem);
    if (!bytes) {
      QLOG_ERROR("contacts: {} skipped: {}", file.string(), problem.empty() ? "gone" : problem);
      continue;
    }
    for (auto& person : VCardParser::parse(std::string(bytes->begin(), bytes->end()))) {
      // Ids start at 1 and run across all files in sorted file order. They stay the same from one
      // load to the next only while the files and their contents do.
      person.recordId = int32_t(people_.size() + 1);
      people_.push_back(std::move(person));
    }
  }
  const NameOrder order = sortOrdering();
  // Each entry pairs the two collation keys with the person's index. Comparing the pairs sorts by
  // primary name, then by secondary name.
  std::vector<std::pair<std::pair<std::string, std::string>, size_t>> keys;
  for (size_t i = 0; i < people_.size(); ++i) {
    auto [primary, secondary] = sortNames(people_[i], order);
    keys.push_back({{collationKey(primary), collationKey(secondary)}, i});
  }
  // A stable sort keeps people with equal keys in reading order, so ties resolve by file and then
  // by position within the file.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<AddressBookPerson> sorted;
  for (const auto& key : keys) sorted.push_back(std::move(people_[key.second]));
  people_ = std::move(sorted);
  return true;
}

const AddressBookPerson* AddressBook::personWithRecordId(int32_t recordId) const {
  // The search is linear, because the list is sorted by name and not by id.
  auto found = std::find_if(people_.begin(), people_.end(), [&](const auto& p) { return p.recordId == recordId; });
  return found == people_.end() ? nullptr : &*found;
}

}  // namespace quorlane::addressbook
