#pragma once
// One person of the address book, as read from a vCard. Labels of the
// labelled values are the vCard's own type words in lower case ("home",
// "work", "cell", ...); a value written without a type gets "other".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::addressbook {

struct LabeledValue {
  std::string label;
  std::string value;
};

struct PostalAddress {
  std::string label;
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  std::string country;
};

// A calendar date with an optional time of day, as the card wrote it; a
// date without a zone is taken as UTC.
struct CardDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int utcOffsetMinutes = 0;
};

struct LabeledDate {
  std::string label;
  CardDate date;
};

struct AddressBookPerson {
  int32_t recordId = 0;
  std::optional<std::string> firstName, lastName, middleName, prefix, suffix;
  std::optional<std::string> phoneticFirstName, phoneticLastName;
  std::optional<std::string> nickname, organization, jobTitle, note;
  // The card's formatted name ("FN"), such as a company's name.
  std::optional<std::string> formattedName;
  std::optional<CardDate> birthday;
  std::vector<LabeledDate> dates;
  std::vector<LabeledValue> phones, emails, urls;
  std::vector<PostalAddress> addresses;

  // The system's name for the record: first and last name, else the
  // formatted name, else the organization.
  std::optional<std::string> compositeName() const;
  // The name of a person without first and last name: the composite name,
  // else the first e-mail address, else the first phone number.
  std::optional<std::string> fallbackName() const;
};

}  // namespace quorlane::addressbook
