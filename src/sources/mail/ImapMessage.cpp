#include "sources/mail/ImapMessage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <fstream>
#include <limits>

#include "core/util/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "sources/mail/ImapEncoding.h"
#include "sources/mail/ImapReader.h"
#include "sources/mail/MailTempFile.h"
#include "sources/mail/MailText.h"

namespace quorlane {

namespace {

constexpr std::string_view kHeaderFieldsItem = "BODY[HEADER.FIELDS";
// A large part is decoded from its file in pieces of this size.
constexpr size_t kDecodeChunk = size_t{4} << 20;
constexpr std::string_view kHeaderItem = "RFC822.HEADER";
constexpr std::string_view kBodyItem = "BODY";
constexpr std::string_view kPartItemPrefix = "BODY[";
// What a kept string costs beside its bytes: its own object, the heap's
// bookkeeping, the map node or key it comes with.
constexpr size_t kKeptStringCost = 64;
// A header's value is gathered, turned into text and decoded through copies.
constexpr size_t kHeaderCopies = 3;

bool isHeaderItem(const std::string& name, const ImapFetchObject& value) {
  return (name.find(kHeaderFieldsItem) != std::string::npos || name == kHeaderItem) && value.isString();
}

// The strings of a body structure, each with its cost beside its bytes.
size_t structureCost(const ImapFetchObject& object) {
  if (object.isString()) return object.text().size() + kKeptStringCost;
  size_t total = 0;
  for (const auto& element : object.objects) total += structureCost(element);
  return total;
}

bool appendToFile(MailTempFile& out, const Bytes& bytes) {
  return out.append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool isBase64Space(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// The decoder skips line ends itself, so a piece is decoded where it lies in
// the buffer; only a group of four that the piece's end cuts is carried over,
// at most three characters, to the front of the next piece.
bool decodeBase64File(std::istream& in, MailTempFile& out) {
  constexpr size_t kMaxCarry = 3;
  std::vector<char> buffer(kMaxCarry + kDecodeChunk);
  size_t carried = 0;
  while (in) {
    in.read(buffer.data() + carried, static_cast<std::streamsize>(kDecodeChunk));
    size_t cut = carried + static_cast<size_t>(in.gcount());
    std::array<char, kMaxCarry> carry{};
    size_t extra = 0;
    if (in) {
      auto letters = std::count_if(buffer.data(), buffer.data() + cut, [](char c) { return !isBase64Space(c); });
      extra = static_cast<size_t>(letters) % 4;
      for (size_t left = extra; left > 0;) {
        char c = buffer[--cut];
        if (!isBase64Space(c)) carry[--left] = c;
      }
    }
    if (cut > 0) {
      auto decoded = Base64::decodeBase64WithString(std::string_view(buffer.data(), cut));
      if (!decoded || !appendToFile(out, *decoded)) return false;
    }
    std::copy_n(carry.begin(), extra, buffer.begin());
    carried = extra;
  }
  return true;
}

// Pieces of whole lines, so that no soft line break is cut between two
// decodings.
bool decodeQuotedPrintableFile(std::istream& in, MailTempFile& out) {
  std::vector<char> chunk(kDecodeChunk);
  std::string piece;
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    piece.append(chunk.data(), static_cast<size_t>(in.gcount()));
    size_t keep = piece.size();
    if (in) {
      size_t lineEnd = piece.rfind('\n');
      keep = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    }
    if (!appendToFile(out, ImapMessage::decodeBodyData(std::string_view(piece).substr(0, keep),
                                                      std::string("quoted-printable")))) {
      return false;
    }
    piece.erase(0, keep);
  }
  return true;
}

bool copyPlainFile(std::istream& in, MailTempFile& out) {
  std::vector<char> chunk(kDecodeChunk);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!out.append(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())))) return false;
  }
  return true;
}

// One encoded word: "=?charset?encoding?text?=" at [start, end). Its parts
// are copies: replacing words one by one reallocates the value.
struct EncodedWord {
  size_t start;
  size_t end;
  std::string charset;
  std::string encoding;
  std::string text;
};

std::vector<EncodedWord> findEncodedWords(std::string_view value) {
  std::vector<EncodedWord> words;
  size_t from = 0;
  while ((from = value.find("=?", from)) != std::string_view::npos) {
    size_t charsetEnd = value.find('?', from + 2);
    if (charsetEnd == std::string_view::npos) break;
    size_t encodingEnd = value.find('?', charsetEnd + 1);
    if (encodingEnd == std::string_view::npos) break;
    size_t textEnd = value.find("?=", encodingEnd + 1);
    if (textEnd == std::string_view::npos) break;
    words.push_back({from, textEnd + 2, std::string(value.substr(from + 2, charsetEnd - from - 2)),
                     std::string(value.substr(charsetEnd + 1, encodingEnd - charsetEnd - 1)),
                     std::string(value.substr(encodingEnd + 1, textEnd - encodingEnd - 1))});
    from = textEnd + 2;
  }
  return words;
}

std::optional<std::string> decodeEncodedWord(const EncodedWord& word) {
  std::optional<Bytes> bytes;
  if (word.encoding == "B" || word.encoding == "b") {
    bytes = Base64::decodeBase64WithString(word.text);
  } else if (word.encoding == "Q" || word.encoding == "q") {
    bytes = MailText::decodeQuotedPrintable(word.text, true);
  }
  if (!bytes) return std::nullopt;
  return ImapEncoding::decodeNamed(*bytes, word.charset);
}

// Splits at commas outside double quotes, so "Doe, John" <j@x> stays whole.
std::vector<std::string_view> splitAddresses(std::string_view list) {
  std::vector<std::string_view> pieces;
  bool quoted = false;
  size_t start = 0;
  for (size_t at = 0; at < list.size(); ++at) {
    if (list[at] == '\\' && quoted) {
      ++at;
    } else if (list[at] == '"') {
      quoted = !quoted;
    } else if (list[at] == ',' && !quoted) {
      pieces.push_back(list.substr(start, at - start));
      start = at + 1;
    }
  }
  pieces.push_back(list.substr(start));
  return pieces;
}

ImapMessage::Sender parseSender(std::string_view piece) {
  std::string text = MailText::trim(piece);
  // The address is the last bracketed part; a quoted name may hold brackets.
  size_t open = text.rfind('<');
  size_t close = open == std::string::npos ? std::string::npos : text.find('>', open + 1);
  if (close == std::string::npos) return {std::string(), text};
  std::string address = text.substr(open + 1, close - open - 1);
  std::string name = MailText::trim(std::string_view(text).substr(0, open));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return {name, address};
}

int monthIndex(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  auto found = std::find(kMonths.begin(), kMonths.end(), lowercase(name));
  return found == kMonths.end() ? -1 : static_cast<int>(found - kMonths.begin());
}

// "EEE, dd MMM yyyy HH:mm:ss ZZ" in English.
std::optional<Date> parseDate(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kDays = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  ImapReader reader(text);
  auto day = reader.readStringUntil(',');
  if (std::find(kDays.begin(), kDays.end(), lowercase(day)) == kDays.end()) return std::nullopt;
  reader.skipSpaces();
  auto mday = reader.readNumber();
  reader.skipSpaces();
  int month = monthIndex(reader.readStringUntil(' '));
  reader.skipSpaces();
  auto year = reader.readNumber();
  reader.skipSpaces();
  auto hour = reader.readNumber();
  bool colon1 = reader.skipChar(':');
  auto minute = reader.readNumber();
  bool colon2 = reader.skipChar(':');
  auto second = reader.readNumber();
  reader.skipSpaces();
  if (!mday || month < 0 || !year || !hour || !colon1 || !minute || !colon2 || !second) return std::nullopt;
  if (*mday < 1 || *mday > 31 || *year < 1000 || *year > 9999 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  std::string zone = MailText::trim(reader.data().substr(reader.pos()));
  long offset = 0;
  if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') &&
      std::all_of(zone.begin() + 1, zone.end(), [](unsigned char c) { return std::isdigit(c); })) {
    offset = ((zone[1] - '0') * 10 + (zone[2] - '0')) * 3600 + ((zone[3] - '0') * 10 + (zone[4] - '0')) * 60;
    if (zone[0] == '-') offset = -offset;
  } else if (zone != "GMT" && zone != "UT" && zone != "UTC") {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = static_cast<int>(*year) - 1900;
  tm.tm_mon = month;
  tm.tm_mday = static_cast<int>(*mday);
  tm.tm_hour = static_cast<int>(*hour);
  tm.tm_min = static_cast<int>(*minute);
  tm.tm_sec = static_cast<int>(*second);
  return Date::fromUnixTime(static_cast<double>(timegm(&tm) - offset));
}

}  // namespace

std::optional<std::string> ImapMessage::header(const std::string& name) const {
  auto found = headers_.find(name);
  if (found == headers_.end()) return std::nullopt;
  return found->second;
}

std::vector<ImapMessage::Sender> ImapMessage::fromAddresses() const {
  std::vector<Sender> senders;
  auto list = from();
  if (!list) return senders;
  for (auto piece : splitAddresses(*list)) senders.push_back(parseSender(piece));
  return senders;
}

std::optional<Date> ImapMessage::date() const {
  auto value = header("date");
  if (!value) return std::nullopt;
  std::string_view text = *value;
  if (auto comment = text.find(" ("); comment != std::string_view::npos) text = text.substr(0, comment);
  return parseDate(text);
}

void ImapMessage::readHeaders(std::string_view bytes) {
  ImapReader reader(bytes);
  std::string name;
  std::string value;
  bool inHeader = false;
  while (!reader.eof()) {
    char c = reader.currentChar();
    reader.nextChar();
    if (c == '\r') continue;
    if (c != '\n') {
      if (inHeader) {
        value.push_back(c);
      } else if (c == ':') {
        inHeader = true;
        name = lowercase(name);
        reader.skipSpaces();
      } else {
        name.push_back(c);
      }
      continue;
    }
    // A line feed followed by a blank or tab folds the value onto the next line.
    if (inHeader && (reader.currentChar() == ' ' || reader.currentChar() == '\t')) {
      reader.nextChar();
      continue;
    }
    if (inHeader) headers_[name] = processHeaderValue(value);
    name.clear();
    value.clear();
    inHeader = false;
  }
}

std::string ImapMessage::processHeaderValue(std::string_view bytes) {
  std::string value = MailText::headerBytesToText(bytes);
  auto words = findEncodedWords(value);
  for (auto word = words.rbegin(); word != words.rend(); ++word) {
    if (auto text = decodeEncodedWord(*word)) value.replace(word->start, word->end - word->start, *text);
  }
  return value;
}

Bytes ImapMessage::decodeBodyData(std::string_view bytes, const std::optional<std::string>& encoding) {
  if (encoding == "base64") {
    // One text, not line by line: lines whose length is not a multiple of
    // four would otherwise lose bytes.
    auto decoded = Base64::decodeBase64WithString(bytes);
    return decoded ? std::move(*decoded) : Bytes();
  }
  if (encoding == "quoted-printable") {
    // Lines end at CR (a LF right after it is dropped); a soft break "=" at a
    // line's end joins it to the next, every other line keeps a CR LF. No
    // escape spans a hard line end, so each joined line is decoded on its
    // own: the text is never held twice.
    Bytes out;
    out.reserve(bytes.size());
    std::string joined;
    auto decodeJoined = [&] {
      auto decoded = MailText::decodeQuotedPrintable(joined, false);
      out.insert(out.end(), decoded.begin(), decoded.end());
      joined.clear();
    };
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = std::min(bytes.find('\r', at), bytes.size());
      auto line = bytes.substr(at, end - at);
      at = end + 1;
      if (at < bytes.size() && bytes[at] == '\n') ++at;
      if (!line.empty() && line.back() == '=') {
        joined.append(line.substr(0, line.size() - 1));
      } else {
        joined.append(line);
        joined.append("\r\n");
        decodeJoined();
      }
    }
    decodeJoined();
    return out;
  }
  return Bytes(bytes.begin(), bytes.end());
}

size_t ImapMessage::keptAtMost(const ImapItems& items) {
  size_t total = 0;
  for (const auto& [name, value] : items) {
    if (isHeaderItem(name, value)) {
      total += kHeaderCopies * value.text().size();
    } else if (name == kBodyItem) {
      total += structureCost(value);
    } else if (name.starts_with(kPartItemPrefix) && value.isString()) {
      // Decoded, a part's content is no larger than as sent.
      total += value.text().size();
    }
  }
  return total;
}

void ImapMessage::addImapContent(const ImapItems& items) {
  for (const auto& [name, value] : items) {
    if (isHeaderItem(name, value)) readHeaders(value.text());
  }
  if (auto uid = items.find("UID"); uid != items.end() && uid->second.isNumber()) {
    uid_ = static_cast<uint32_t>(std::min<uint64_t>(uid->second.intValue, std::numeric_limits<uint32_t>::max()));
  }
  if (auto body = items.find(std::string(kBodyItem)); body != items.end()) {
    auto part = std::make_shared<ImapBodypart>();
    if (part->read(body->second)) bodyStructure_ = std::move(part);
  }
  if (bodyStructure_) checkDataForPart(bodyStructure_, items);
}

std::shared_ptr<MailTempFile> ImapMessage::decodeBodyFile(const MailTempFile& literal,
                                                          const std::optional<std::string>& encoding) {
  std::string error;
  auto out = MailTempFile::create(error);
  std::ifstream in(literal.path(), std::ios::binary);
  if (!out || !in) {
    QLOG_ERROR("Cannot decode a large part: {}", out ? "the reply's file is gone" : error);
    return nullptr;
  }
  bool ok = encoding == "base64"             ? decodeBase64File(in, *out)
            : encoding == "quoted-printable" ? decodeQuotedPrintableFile(in, *out)
                                             : copyPlainFile(in, *out);
  if (!ok || !out->finish()) {
    QLOG_ERROR("Cannot decode a large part");
    return nullptr;
  }
  return out;
}

void ImapMessage::checkDataForPart(const std::shared_ptr<ImapBodypart>& part, const ImapItems& items) {
  if (auto code = codeForPart(part.get())) {
    auto found = items.find(std::string(kPartItemPrefix) + *code + "]");
    if (found != items.end() && found->second.isString()) {
      if (found->second.file) {
        if (auto file = decodeBodyFile(*found->second.file, part->encoding())) part->setDataFile(std::move(file));
      } else {
        part->setData(decodeBodyData(found->second.text(), part->encoding()));
      }
    }
  }
  for (const auto& child : part->multipartList()) checkDataForPart(child, items);
}

std::optional<std::string> ImapMessage::codeForPart(const ImapBodypart* part) const {
  if (!bodyStructure_ || !part) return std::nullopt;
  if (part == bodyStructure_.get()) return "1";
  return codeForPart(part, *bodyStructure_);
}

std::optional<std::string> ImapMessage::codeForPart(const ImapBodypart* part, const ImapBodypart& container) {
  if (!container.isMultipart()) return std::nullopt;
  const auto& children = container.multipartList();
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].get() == part) return std::to_string(i + 1);
  }
  for (size_t i = 0; i < children.size(); ++i) {
    if (auto code = codeForPart(part, *children[i])) return std::to_string(i + 1) + "." + *code;
  }
  return std::nullopt;
}

std::shared_ptr<ImapBodypart> ImapMessage::findContentPart() const { return findContentPartInPart(bodyStructure_); }

std::shared_ptr<ImapBodypart> ImapMessage::findContentPartInPart(const std::shared_ptr<ImapBodypart>& part) {
  if (!part) return nullptr;
  if (!part->isMultipart()) {
    auto type = part->contentType();
    return type == "text/plain" || type == "text/html" ? part : nullptr;
  }
  const auto& children = part->multipartList();
  if (part->multipartType() == "alternative") {
    // Each choice may be a structure of its own (HTML with its pictures):
    // HTML first, else the last plain text.
    std::shared_ptr<ImapBodypart> plain;
    for (const auto& child : children) {
      auto content = findContentPartInPart(child);
      if (content && content->contentType() == "text/html") return content;
      if (content) plain = content;
    }
    return plain;
  }
  // "mixed" and every other kind: the text is the first part. It is the
  // root of "related" (the HTML its pictures belong to) and what "signed"
  // signs; a kind not known here is read as "mixed".
  return children.empty() ? nullptr : findContentPartInPart(children.front());
}

namespace {

// The single parts a container offers beside the message's text, at any depth.
void collectAttachments(const ImapBodypart& container, const std::shared_ptr<ImapBodypart>& content,
                        std::vector<std::shared_ptr<ImapBodypart>>& into) {
  const auto& children = container.multipartList();
  const auto& type = container.multipartType();
  // One text in several forms, or a page and its pictures: no attachments.
  if (type == "alternative" || type == "related") return;
  // The signature is no attachment; what is signed may hold some.
  if (type == "signed") {
    if (!children.empty() && children.front()->isMultipart()) collectAttachments(*children.front(), content, into);
    return;
  }
  for (const auto& child : children) {
    if (child->isMultipart()) {
      collectAttachments(*child, content, into);
    } else if (child != content) {
      into.push_back(child);
    }
  }
}

}  // namespace

std::vector<std::shared_ptr<ImapBodypart>> ImapMessage::findAttachments() const {
  std::vector<std::shared_ptr<ImapBodypart>> attachments;
  if (!bodyStructure_) return attachments;
  auto content = findContentPart();
  // A message that is one part and no text (a photo sent from a phone) is
  // its own attachment: otherwise it could be neither shown nor printed.
  if (!bodyStructure_->isMultipart()) {
    if (bodyStructure_ != content) attachments.push_back(bodyStructure_);
    return attachments;
  }
  // Every attached part is offered, whatever its type: the screen says when
  // one cannot be printed, and a part left off the list would be out of
  // reach.
  collectAttachments(*bodyStructure_, content, attachments);
  return attachments;
}

}  // namespace quorlane
