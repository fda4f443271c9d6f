#include "sources/contacts/ContactsDataSource.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

namespace {

using addressbook::AddressBookPerson;
using addressbook::CardDate;

// The address book's own text of a label.
std::string correctLabel(const std::string& label) {
  std::string key = "contacts.label." + label;
  std::string text = localized(key);
  return text == key ? label : text;
}

void appendToken(std::string& text, const std::string& token) {
  if (token.empty()) return;
  if (!text.empty()) text += ", ";
  text += token;
}

// "2001-05-07 08:30:00 +0000": the date moved to UTC.
std::string utcDateText(const CardDate& date) {
  GTimeZone* zone = g_time_zone_new_offset(date.utcOffsetMinutes * 60);
  GDateTime* local = g_date_time_new(zone, std::max(date.year, 1), date.month, date.day, date.hour, date.minute, date.second);
  g_time_zone_unref(zone);
  if (!local) return {};
  GDateTime* utc = g_date_time_to_utc(local);
  gchar* text = g_date_time_format(utc, "%Y-%m-%d %H:%M:%S +0000");
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(utc);
  g_date_time_unref(local);
  return out;
}

std::string birthdayText(const CardDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
  return text;
}

void addPerson(std::vector<std::string>& lines, const AddressBookPerson& person) {
  for (const auto* value : {&person.organization, &person.jobTitle, &person.prefix, &person.phoneticFirstName,
                            &person.middleName, &person.phoneticLastName, &person.suffix, &person.nickname,
                            &person.note}) {
    if (*value) lines.push_back(**value);
  }
  for (const auto& date : person.dates) lines.push_back(correctLabel(date.label) + ": " + utcDateText(date.date));
  if (person.birthday) lines.push_back(birthdayText(*person.birthday));
  for (const auto* list : {&person.phones, &person.emails, &person.urls}) {
    for (const auto& entry : *list) {
      if (!entry.label.empty() && !entry.value.empty()) lines.push_back(correctLabel(entry.label) + ": " + entry.value);
    }
  }
  for (const auto& address : person.addresses) {
    std::string joined;
    for (const auto* part : {&address.street, &address.city, &address.state, &address.zip, &address.country}) {
      appendToken(joined, *part);
    }
    lines.push_back(correctLabel(address.label) + ": " + joined);
  }
}

}  // namespace

ContactsDataSource::ContactsDataSource(std::shared_ptr<addressbook::AddressBook> book)
    : book_(book ? std::move(book) : std::make_shared<addressbook::AddressBook>()) {}

void ContactsDataSource::start() {
  std::weak_ptr<ContactsDataSource> weak = weak_from_this();
  auto book = book_;
  // Whether the folder can be read answers the access question; the people
  // are read on the main thread, where the lists live.
  dispatch::global([weak, book] {
    std::string error;
    bool granted = book->canRead(&error);
    if (!granted) QLOG_ERROR("ContactsDataSource error: {}", error);
    dispatch::main([weak, granted] {
      auto self = weak.lock();
      if (!self) return;
      if (granted) {
        self->accessAddressBook();
      } else {
        self->reportAccessError();
      }
    });
  });
}

void ContactsDataSource::reportAccessError() {
  if (auto delegate = delegate_.lock()) delegate->contactsDataSource_AccessError();
}

char16_t ContactsDataSource::orderCharFor(const std::string& key) {
  if (key.empty()) return u'#';
  gunichar first = g_utf8_get_char_validated(key.c_str(), gssize(key.size()));
  if (first == gunichar(-1) || first == gunichar(-2)) return u'#';
  gunichar upper = g_unichar_toupper(first);
  return upper >= 'A' && upper <= 'Z' ? char16_t(upper) : u'#';
}

void ContactsDataSource::accessAddressBook() {
  std::string error;
  if (!book_->load(&error)) {
    QLOG_ERROR("ContactsDataSource error: {}", error);
    return;
  }
  contacts_.clear();
  sections_.clear();
  const bool lastFirst = addressbook::AddressBook::nameFormat() == addressbook::NameOrder::LastNameFirst;
  const bool byLast = addressbook::AddressBook::sortOrdering() == addressbook::NameOrder::LastNameFirst;
  for (const auto& person : book_->people()) {
    std::optional<std::string> first = person.firstName;
    std::optional<std::string> last = person.lastName;
    if (!first && !last) first = person.fallbackName();
    const std::string a = (lastFirst ? last : first).value_or("");
    const std::string b = (lastFirst ? first : last).value_or("");
    Contact contact;
    contact.recordId = person.recordId;
    contact.compositeName = a + (!a.empty() && !b.empty() ? " " : "") + b;
    contact.orderChar = orderCharFor((last && byLast ? last : first).value_or(""));
    if (contacts_.empty() || contacts_.back().orderChar != contact.orderChar) {
      sections_.push_back({contact.orderChar, contacts_.size()});
    }
    contacts_.push_back(std::move(contact));
  }
  if (auto delegate = delegate_.lock()) delegate->contactsDataSource_Updated();
}

int ContactsDataSource::selectedCount() const {
  return int(std::count_if(contacts_.begin(), contacts_.end(), [](const Contact& c) { return c.selected; }));
}

std::vector<std::string> ContactsDataSource::generateStrings() const {
  std::vector<std::string> lines;
  for (const auto& contact : contacts_) {
    if (!contact.selected) continue;
    lines.push_back("\x01" + contact.compositeName);
    lines.push_back(" ");
    if (const auto* person = book_->personWithRecordId(contact.recordId)) {
      addPerson(lines, *person);
      lines.push_back(" ");
    }
  }
  return lines;
}

}  // namespace quorlane
