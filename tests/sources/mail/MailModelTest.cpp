// The mail model: character sets, header and body decoding, senders, dates
// and the MIME structure.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sources/mail/ImapEncoding.h"
#include "sources/mail/ImapMailbox.h"
#include "sources/mail/ImapMessage.h"
#include "sources/mail/MailText.h"

namespace quorlane {
namespace {

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

ImapFetchObject str(std::string value) {
  ImapFetchObject object;
  object.type = ImapFetchObject::Type::String;
  object.stringValue = std::move(value);
  return object;
}
ImapFetchObject num(uint64_t value) {
  ImapFetchObject object;
  object.type = ImapFetchObject::Type::Number;
  object.intValue = value;
  return object;
}
ImapFetchObject nil() { return ImapFetchObject(); }
ImapFetchObject list(std::vector<ImapFetchObject> objects) {
  ImapFetchObject object;
  object.type = ImapFetchObject::Type::List;
  object.objects = std::move(objects);
  return object;
}
ImapFetchObject part(const std::string& type, const std::string& subtype, std::vector<ImapFetchObject> params,
                     const std::string& encoding = "7BIT") {
  return list({str(type), str(subtype), list(std::move(params)), nil(), nil(), str(encoding), num(100)});
}

TEST(ImapEncodingTest, NamesMatchLooselyAndUnknownOnesGiveUtf8) {
  auto name = [](ImapEncoding::StringEncoding e) { return std::string(ImapEncoding::encoding(e).standardName); };
  struct Case {
    std::optional<std::string> input;
    std::string encoding;
  } cases[] = {
      {"UTF-8", "UTF-8"},           {"utf8", "UTF-8"},          {"Utf_8", "UTF-8"},
      {"ISO-8859-1", "ISO 8859-1"}, {"iso_8859-1:1987", "ISO 8859-1"}, {"LATIN1", "ISO 8859-1"},
      {"UTF-16BE", "UTF-16"},       {"UTF-16LE", "UTF-16"},     {"cp500", "IBM code page 775"},
      {"x-unknown", "UTF-8"},       {std::nullopt, "UTF-8"},    {"KOI8-R", "KOI8-R"},
  };
  for (const auto& c : cases) EXPECT_EQ(name(ImapEncoding::encodingFromName(c.input)), c.encoding) << *c.input;
}

TEST(ImapEncodingTest, TableHasNoTwoEqualNamesAndEveryEncoding) {
  auto rows = ImapEncoding::table();
  EXPECT_EQ(rows.size(), 269u);
  EXPECT_EQ(ImapEncoding::encodings().size(), 86u);
  std::set<ImapEncoding::StringEncoding> used;
  for (size_t i = 0; i < rows.size(); ++i) {
    used.insert(rows[i].encoding);
    for (size_t j = i + 1; j < rows.size(); ++j) {
      EXPECT_FALSE(ImapEncoding::namesEqual(rows[i].name, rows[j].name)) << rows[i].name << " " << rows[j].name;
    }
  }
  EXPECT_EQ(used.size(), 86u);
}

TEST(ImapEncodingTest, DecodesThroughIconvAndIcuAndRefusesBadBytes) {
  EXPECT_EQ(ImapEncoding::decode(std::string_view("caf\xE9"), ImapEncoding::encodingFromName("latin1")), "café");
  EXPECT_EQ(ImapEncoding::decode(std::string_view("\xE1"), ImapEncoding::encodingFromName("x-mac-greek")), "α");
  EXPECT_FALSE(ImapEncoding::decode(std::string_view("caf\xE9"), ImapEncoding::kUTF8));
  EXPECT_FALSE(ImapEncoding::decode(std::string_view("abc"), ImapEncoding::encodingFromName("x-mac-thai")));
}

TEST(ImapEncodingTest, NamesOutsideTheTableGoToTheSystemConverter) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::optional<std::string> text;
  } cases[] = {
      {"Shift_JIS", "\x93\xfa\x96\x7b", "日本"},
      {"GB2312", "\xd6\xd0\xce\xc4", "中文"},
      {"GBK", "\xd6\xd0", "中"},
      {"Big5", "\xa4\xa4\xa4\xe5", "中文"},
      {"EUC-KR", "\xc7\xd1", "한"},
      {"KOI8-U", "\xa6", "і"},
      {"windows-1251", "\xc4", "Д"},
      {"Shift_JIS", "\x93", std::nullopt},  // cut off
      // Not charset names: never handed to the converter, read as UTF-8.
      {"UTF-8//TRANSLIT", "caf\xC3\xA9", "café"},
      {"../../x", "caf\xE9", std::nullopt},
      {"x-unknown", "caf\xC3\xA9", "café"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImapEncoding::decodeNamed(std::string_view(c.bytes), c.charset), c.text) << c.charset;
  }
  std::string_view broken = "ab\x82\xa0" "c\xC3\xA9\xF0\x9F";
  EXPECT_EQ(ImapEncoding::decodeLossy(Bytes(broken.begin(), broken.end())),
            "ab\xEF\xBF\xBD\xEF\xBF\xBD" "c\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ImapMailboxTest, DecodesModifiedUtf7Names) {
  auto repeated = [](const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
  };
  // A name longer than a line shows is decoded as far as the bound, cut
  // between characters (three bytes each here).
  const size_t shown = ImapMailbox::kShownBytes;
  std::pair<std::string, std::string> cases[] = {
      {"INBOX", "INBOX"},          {"a-b,c", "a-b,c"},      {"Tom &- Jerry", "Tom & Jerry"},
      {"Entw&APw-rfe", "Entwürfe"}, {"&ZeVnLIqe-", "日本語"}, {"x&AGEAYgBj", "x&AGEAYgBj"},
      {std::string(shown + 1, 'n'), std::string(shown, 'n') + "…"},
      {"&" + repeated("ZeVnLIqe", shown) + "-", repeated("日本語", shown / 9) + "…"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ImapMailbox::decodeName(name), expected) << name.substr(0, 20);
  }
}

TEST(ImapMessageTest, HeaderValuesDecodeEncodedWordsAndRawBytes) {
  std::pair<std::string, std::string> cases[] = {
      {"=?UTF-8?B?R3LDvMOfZQ==?=", "Grüße"},
      {"=?utf-8?b?R3LDvMOfZQ==?=", "Grüße"},
      {"=?ISO-8859-1?Q?Caf=E9_au_lait?=", "Café au lait"},
      {"=?iso-8859-1?q?Caf=E9?=", "Café"},
      {"=?x-unknown?Q?caf=C3=A9?=", "café"},
      {"=?Shift_JIS?B?k/qWe4zq?=", "日本語"},
      {"=?UTF-8?Q?bad=E9?=", "=?UTF-8?Q?bad=E9?="},
      {"=?UTF-8?Q?=F7=BA=B6=AB?=", "=?UTF-8?Q?=F7=BA=B6=AB?="},
      {"=?x?B?I/e6tqs=?=", "=?x?B?I/e6tqs=?="},
      {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
      {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "a b"},
      {"Gr\xC3\xBC\xC3\x9F" "e", "Grüße"},
      {"caf\xE9", "café"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(ImapMessage::processHeaderValue(raw), shown) << raw;

  // A later word that grows when decoded moves the text of the earlier ones.
  std::string grown;
  for (int i = 0; i < 100; ++i) grown += "\xC3\x83\xC2\xBC";
  EXPECT_EQ(ImapMessage::processHeaderValue("=?UTF-8?Q?a?= =?iso-8859-1?q?" + std::string(100, '\xFC') + "?="),
            "a " + grown);
}

TEST(ImapMessageTest, HeadersUnfoldAndLaterOnesReplace) {
  ImapMessage message;
  message.readHeaders(
      "Subject: first\r\nSubject: a folded\r\n\tsubject: with colon\r\nno colon here\r\nFrom:  x@y\r\nDate: late");
  EXPECT_EQ(message.subject(), "a foldedsubject: with colon");
  EXPECT_EQ(message.from(), "x@y");
  EXPECT_FALSE(message.headers().contains("date"));  // its line never ended
}

TEST(ImapMessageTest, SendersAndDates) {
  ImapMessage message;
  message.readHeaders(
      "From: \"Doe, John\" <j@x.org>, Ann Lee <ann@y.org>, bare@z.org\r\n"
      "Date: Tue, 01 Dec 2026 10:00:00 +0100 (CET)\r\n");
  auto senders = message.fromAddresses();
  ASSERT_EQ(senders.size(), 3u);
  EXPECT_EQ(senders[0], ImapMessage::Sender("Doe, John", "j@x.org"));
  EXPECT_EQ(senders[1], ImapMessage::Sender("Ann Lee", "ann@y.org"));
  EXPECT_EQ(senders[2], ImapMessage::Sender("", "bare@z.org"));
  ASSERT_TRUE(message.date());
  EXPECT_DOUBLE_EQ(message.date()->unixTime(), 1796115600.0);  // 2026-12-01 09:00 UTC

  ImapMessage noWeekday;
  noWeekday.readHeaders("Date: 01 Dec 2026 10:00:00 +0100\r\n");
  EXPECT_FALSE(noWeekday.date());
}

TEST(ImapMessageTest, BodiesDecodeAsOneText) {
  // Lines of Base64 whose lengths are not multiples of four lose nothing.
  EXPECT_EQ(text(ImapMessage::decodeBodyData("SGVsbG8s\r\nIHdvcm\r\nxkIQ==\r\n", "base64")), "Hello, world!");
  EXPECT_EQ(text(ImapMessage::decodeBodyData("a_b =3D c=\r\nd\r\n", "quoted-printable")), "a_b = cd\r\n");
  EXPECT_EQ(text(ImapMessage::decodeBodyData("as =is", std::nullopt)), "as =is");
  EXPECT_EQ(text(MailText::decodeQuotedPrintable("x=ZZy=", false)), "xZZy=");
}

TEST(ImapMessageTest, StructureGivesSectionsContentPartAndAttachments) {
  ImapMessage message;
  auto alternative = list({part("TEXT", "PLAIN", {str("CHARSET"), str("utf-8")}),
                           part("TEXT", "HTML", {str("charset"), str("iso-8859-1")}, "QUOTED-PRINTABLE"),
                           str("ALTERNATIVE")});
  auto pdf = part("APPLICATION", "PDF", {str("NAME"), str("report.PDF")}, "BASE64");
  auto zip = part("APPLICATION", "ZIP", {str("name"), str("x.zip")}, "BASE64");
  message.addImapContent({{"UID", num(7)}, {"BODY", list({alternative, pdf, zip, str("MIXED")})}});
  ASSERT_TRUE(message.bodyStructure());
  EXPECT_EQ(message.uid(), 7u);
  const auto& root = *message.bodyStructure();
  const auto& alt = root.multipartList()[0];
  EXPECT_EQ(message.codeForPart(alt->multipartList()[0].get()), "1.1");
  EXPECT_EQ(message.codeForPart(alt->multipartList()[1].get()), "1.2");
  EXPECT_EQ(message.codeForPart(root.multipartList()[1].get()), "2");
  EXPECT_EQ(message.findContentPart(), alt->multipartList()[1]);
  auto attachments = message.findAttachments();
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0]->parameter("name"), "report.PDF");
  EXPECT_EQ(attachments[1]->parameter("name"), "x.zip");

  message.addImapContent({{"BODY[1.2]", str("caf=E9=\r\n!\r\n")}, {"BODY[2]", str("JVBE\r\nRi0=\r\n")}});
  EXPECT_EQ(alt->multipartList()[1]->stringWithCharset(), "café!\r\n");
  EXPECT_EQ(text(*attachments[0]->data()), "%PDF-");
}

TEST(ImapMessageTest, SinglePartsAndBrokenStructures) {
  ImapMessage plain;
  plain.addImapContent({{"UID", num(1)}, {"BODY", part("text", "plain", {})}});
  EXPECT_EQ(plain.codeForPart(plain.bodyStructure().get()), "1");
  EXPECT_EQ(plain.findContentPart(), plain.bodyStructure());
  EXPECT_TRUE(plain.findAttachments().empty());

  // A message that is one part and no text is its own attachment.
  ImapMessage calendar;
  calendar.addImapContent({{"BODY", part("text", "calendar", {})}});
  EXPECT_FALSE(calendar.findContentPart());
  EXPECT_EQ(calendar.findAttachments(), std::vector{calendar.bodyStructure()});

  // A part without parameters: NIL in their place.
  ImapMessage image;
  image.addImapContent({{"BODY", list({str("image"), str("png"), nil(), nil(), nil(), str("base64"), num(3)})}});
  ASSERT_TRUE(image.bodyStructure());
  EXPECT_TRUE(image.bodyStructure()->parameters().empty());
  EXPECT_FALSE(image.findContentPart());
  EXPECT_EQ(image.findAttachments(), std::vector{image.bodyStructure()});

  // Photos in a mixed message without text: the first one is offered too.
  ImapMessage photos;
  photos.addImapContent({{"BODY", list({part("image", "jpeg", {str("name"), str("a.jpg")}, "base64"),
                                         part("image", "jpeg", {str("name"), str("b.jpg")}, "base64"), str("mixed")})}});
  ASSERT_EQ(photos.findAttachments().size(), 2u);
  EXPECT_EQ(photos.findAttachments()[0]->parameter("name"), "a.jpg");

  ImapMessage broken;
  broken.addImapContent({{"BODY", list({str("text"), num(1), nil(), nil(), nil(), str("7bit"), num(3)})}});
  EXPECT_FALSE(broken.bodyStructure());

  // Text in a charset nothing here reads: its bytes with U+FFFD, and a note.
  ImapBodypart mac;
  ASSERT_TRUE(mac.read(part("text", "plain", {str("charset"), str("x-mac-japanese")})));
  mac.setData(Bytes{'a', 0x82, 0xa0});
  std::string note;
  EXPECT_EQ(mac.stringWithCharset(&note), "a\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_NE(note.find("x-mac-japanese"), std::string::npos);
}

}  // namespace
}  // namespace quorlane
