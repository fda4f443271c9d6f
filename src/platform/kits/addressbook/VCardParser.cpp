#include "platform/kits/addressbook/VCardParser.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/foundation/TextCase.h"

namespace quorlane::addressbook {

namespace {

// Whether a logical line's value is quoted-printable: vCard 2.1 writes the
// parameter bare or as ENCODING=QUOTED-PRINTABLE.
bool isQuotedPrintable(std::string_view line) {
  const std::string head = lowercase(line.substr(0, line.find(':')));
  return head.find("quoted-printable") != std::string::npos;
}

// Physical lines joined where the next one begins with a blank or a tab, or
// where a quoted-printable value ends in "=" (its soft line break).
std::vector<std::string> unfoldedLines(std::string_view text) {
  std::vector<std::string> lines;
  bool softBreak = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (softBreak) {
      lines.back().pop_back();
      lines.back() += line;
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      lines.back() += line.substr(1);
    } else {
      lines.emplace_back(line);
    }
    softBreak = !lines.empty() && lines.back().ends_with('=') && isQuotedPrintable(lines.back());
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// Splits at `separator` where it is not escaped with a backslash.
std::vector<std::string> splitUnescaped(std::string_view text, char separator) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text[i];
      parts.back() += text[++i];
    } else if (text[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[++i];
      out += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> present(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

struct Property {
  std::string name;                // upper case, without its group
  std::vector<std::string> types;  // lower case, in the order written
  std::string value;               // decoded to UTF-8, still escaped
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '=' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
    if (low >= 0) {
      out += char(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The text in UTF-8, read in the declared character set; as it stands when
// the set is UTF-8, unknown, or the text is not written in it.
std::string toUtf8(const std::string& text, const std::string& charset) {
  const std::string name = lowercase(charset);
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii") return text;
  iconv_t converter = iconv_open("UTF-8", charset.c_str());
  if (converter == iconv_t(-1)) return text;
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* to = out.data();
  size_t toLeft = out.size();
  const size_t converted = iconv(converter, &in, &inLeft, &to, &toLeft);
  iconv_close(converter);
  if (converted == size_t(-1)) return text;
  out.resize(out.size() - toLeft);
  return out;
}

std::optional<Property> parseProperty(const std::string& line) {
  // The value starts after the first colon outside quotes.
  bool quoted = false;
  size_t colon = std::string::npos;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string::npos) return std::nullopt;
  Property property;
  std::string encoding;
  std::string charset;
  auto head = splitUnescaped(std::string_view(line).substr(0, colon), ';');
  std::string name = head[0];
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  property.name = name;
  for (size_t i = 1; i < head.size(); ++i) {
    std::string parameter = head[i];
    size_t equals = parameter.find('=');
    std::string key = equals == std::string::npos ? "TYPE" : parameter.substr(0, equals);
    std::string values = equals == std::string::npos ? parameter : parameter.substr(equals + 1);
    std::erase(values, '"');
    key = lowercase(key);
    if (key == "encoding" || (key == "type" && lowercase(values) == "quoted-printable")) {
      encoding = lowercase(values);
    } else if (key == "charset") {
      charset = values;
    } else if (key == "type") {
      for (const auto& type : splitUnescaped(values, ',')) property.types.push_back(lowercase(type));
    }
  }
  property.value = line.substr(colon + 1);
  if (encoding == "quoted-printable") property.value = decodeQuotedPrintable(property.value);
  property.value = toUtf8(property.value, charset);
  return property;
}

// The label of a labelled value: its first type that says where or what
// (not how it is reached or whether it is preferred).
std::string labelOf(const Property& property) {
  static constexpr std::array<std::string_view, 8> kNoLabel = {"pref", "voice", "internet", "x400",
                                                                "text", "msg",   "uri",      "x-"};
  for (const auto& type : property.types) {
    bool skip = std::any_of(kNoLabel.begin(), kNoLabel.end(), [&](std::string_view word) {
      return word == "x-" ? type.starts_with(word) : type == word;
    });
    if (!skip && !type.empty()) return type;
  }
  return "other";
}

int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

void apply(AddressBookPerson& person, const Property& property) {
  const std::string& name = property.name;
  if (name == "N") {
    auto parts = splitUnescaped(property.value, ';');
    parts.resize(5);
    person.lastName = present(unescape(parts[0]));
    person.firstName = present(unescape(parts[1]));
    person.middleName = present(unescape(parts[2]));
    person.prefix = present(unescape(parts[3]));
    person.suffix = present(unescape(parts[4]));
  } else if (name == "FN") {
    person.formattedName = present(unescape(property.value));
  } else if (name == "ORG") {
    person.organization = present(unescape(splitUnescaped(property.value, ';')[0]));
  } else if (name == "TITLE") {
    person.jobTitle = present(unescape(property.value));
  } else if (name == "NICKNAME") {
    person.nickname = present(unescape(property.value));
  } else if (name == "NOTE") {
    person.note = present(unescape(property.value));
  } else if (name == "X-PHONETIC-FIRST-NAME") {
    person.phoneticFirstName = present(unescape(property.value));
  } else if (name == "X-PHONETIC-LAST-NAME") {
    person.phoneticLastName = present(unescape(property.value));
  } else if (name == "BDAY") {
    person.birthday = VCardParser::parseDate(property.value);
  } else if (name == "ANNIVERSARY" || name == "X-ANNIVERSARY") {
    if (auto date = VCardParser::parseDate(property.value)) person.dates.push_back({"anniversary", *date});
  } else if (name == "TEL" || name == "EMAIL" || name == "URL") {
    std::string value = unescape(property.value);
    if (name == "TEL" && lowercase(value).starts_with("tel:")) value.erase(0, 4);
    if (name == "EMAIL" && lowercase(value).starts_with("mailto:")) value.erase(0, 7);
    if (value.empty()) return;
    auto& list = name == "TEL" ? person.phones : name == "EMAIL" ? person.emails : person.urls;
    list.push_back({labelOf(property), value});
  } else if (name == "ADR") {
    auto parts = splitUnescaped(property.value, ';');
    parts.resize(7);
    PostalAddress address{labelOf(property), unescape(parts[2]), unescape(parts[3]),
                          unescape(parts[4]),  unescape(parts[5]), unescape(parts[6])};
    person.addresses.push_back(std::move(address));
  }
}

}  // namespace

std::optional<CardDate> VCardParser::parseDate(std::string_view text) {
  CardDate date;
  std::string_view day = text.substr(0, text.find('T'));
  std::string_view time = day.size() < text.size() ? text.substr(day.size() + 1) : std::string_view();
  std::string compact;
  for (char c : day) {
    if (c != '-') compact += c;
  }
  if (day.starts_with("--") && compact.size() == 4 && allDigits(compact)) {
    date.month = number(compact.substr(0, 2));
    date.day = number(compact.substr(2, 2));
  } else if (compact.size() == 8 && allDigits(compact)) {
    date.year = number(compact.substr(0, 4));
    date.month = number(compact.substr(4, 2));
    date.day = number(compact.substr(6, 2));
  } else {
    return std::nullopt;
  }
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  if (!time.empty()) {
    size_t zone = time.find_first_of("Z+-");
    std::string clock;
    for (char c : time.substr(0, zone)) {
      if (c != ':') clock += c;
    }
    if (clock.size() < 4 || !allDigits(clock)) return std::nullopt;
    date.hour = number(clock.substr(0, 2));
    date.minute = number(clock.substr(2, 2));
    date.second = clock.size() >= 6 ? number(clock.substr(4, 2)) : 0;
    if (zone != std::string_view::npos && time[zone] != 'Z') {
      std::string offset;
      for (char c : time.substr(zone + 1)) {
        if (c != ':') offset += c;
      }
      if (offset.size() < 2 || !allDigits(offset)) return std::nullopt;
      int minutes = number(offset.substr(0, 2)) * 60 + (offset.size() >= 4 ? number(offset.substr(2, 2)) : 0);
      date.utcOffsetMinutes = time[zone] == '-' ? -minutes : minutes;
    }
  }
  return date;
}

std::vector<AddressBookPerson> VCardParser::parse(std::string_view text) {
  std::vector<AddressBookPerson> people;
  std::optional<AddressBookPerson> open;
  for (const auto& line : unfoldedLines(text)) {
    auto property = parseProperty(line);
    if (!property) continue;
    const std::string value = lowercase(property->value);
    if (property->name == "BEGIN" && value == "vcard") {
      open.emplace();
    } else if (property->name == "END" && value == "vcard") {
      if (open) people.push_back(std::move(*open));
      open.reset();
    } else if (open) {
      apply(*open, *property);
    }
  }
  return people;
}

}  // namespace quorlane::addressbook
