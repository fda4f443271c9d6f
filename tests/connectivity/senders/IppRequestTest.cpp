/*
 * Checks the byte encoding used by the IPP code: the big-endian appenders, single attributes
 * chosen by tag, whole requests with their header, groups and end tag, and the parsing of printer
 * responses. Expected bytes are built with text and join, so each attribute reads as tag, two-byte
 * name length, name, two-byte value length, value. Each test builds its own objects, except that
 * message serial numbers come from one counter shared by every IppMessage in the run.
 */
#include <gtest/gtest.h>

#include "connectivity/ipp/AddBytes.h"
#include "connectivity/ipp/IppAttribute.h"
#include "connectivity/ipp/IppMessage.h"
#include "connectivity/ipp/IppResponse.h"

namespace quorlane {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Concatenates the parts in the order given; an empty list gives an empty buffer.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// -2 as a signed 16-bit value is 0xFFFE, written high byte first, and the 32-bit value comes out
// as 01 02 03 04; the string is written as its UTF-8 bytes with no length prefix.
TEST(IppRequestTest, AppendersWriteBigEndian) {
  Bytes data;
  appendByte(data, 0xAB);
  appendSInt16(data, -2);
  appendSInt32(data, 0x01020304);
  appendUTF8String(data, "é");
  EXPECT_EQ(data, (Bytes{0xAB, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xC3, 0xA9}));
}

// Value lengths count bytes, not letters, and an integer value takes four bytes: 258 is
// 0x00000102, so copies ends with length 00 04 and then 00 00 01 02. A boolean takes one byte, 01
// or 00.
TEST(IppRequestTest, AttributesEncodeByTag) {
  struct Case {
    uint8_t tag;
    std::string name;
    Value value;
    Bytes expected;
  } cases[] = {
      {0x42, "job-name", "Printed from iOS",
       join({{0x42, 0x00, 0x08}, text("job-name"), {0x00, 0x10}, text("Printed from iOS")})},
      // Six letters, one of them two bytes long in UTF-8.
      {0x42, "n", "caféss", join({{0x42, 0x00, 0x01}, text("n"), {0x00, 0x07}, text("caféss")})},
      {0x21, "copies", int64_t{258}, join({{0x21, 0x00, 0x06}, text("copies"), {0x00, 0x04, 0x00, 0x00, 0x01, 0x02}})},
      {0x22, "b", true, join({{0x22, 0x00, 0x01}, text("b"), {0x00, 0x01, 0x01}})},
      {0x22, "b", false, join({{0x22, 0x00, 0x01}, text("b"), {0x00, 0x01, 0x00}})},
  };
  for (auto& c : cases) {
    EXPECT_EQ(IppAttribute::attributeWithTag(c.tag, c.name, c.value).getData(), c.expected) << c.name;
  }
  // Only the low byte of a wider tag is written.
  auto attribute = IppAttribute::attributeWithTag(0x45, "u", "x");
  attribute.setTag(0x0145);
  EXPECT_EQ(attribute.getData()->front(), 0x45);
}

TEST(IppRequestTest, NamesAndValuesPastTheLengthFieldAreRefused) {
  // Strings of kMaxLength bytes are the longest that still encode; one byte more makes getData
  // return nothing.
  const std::string longest(IppAttribute::kMaxLength, 'a'), tooLong(IppAttribute::kMaxLength + 1, 'a');
  struct Case {
    std::string name;
    std::string value;
    bool encodes;
  } cases[] = {{"n", longest, true}, {longest, "v", true}, {"n", tooLong, false}, {tooLong, "v", false}};
  for (auto& c : cases) {
    auto data = IppAttribute::attributeWithTag(0x42, c.name, c.value).getData();
    ASSERT_EQ(data.has_value(), c.encodes) << c.name.size() << " " << c.value.size();
    if (data) {
      // An encoded attribute is one tag byte, two length bytes and the name, then two length bytes
      // and the value.
      EXPECT_EQ(data->size(), 1 + 2 + c.name.size() + 2 + c.value.size());
    }
  }
  IppMessage message(IppMessage::kPrintJob);
  message.operationAttributes().push_back(IppAttribute::attributeWithTag(0x45, "printer-uri", "ipp://" + tooLong));
  EXPECT_FALSE(message.getData()) << "a request with such an attribute is not written at all";
}

TEST(IppRequestTest, MessagesWriteHeaderNonEmptyGroupsAndEnd) {
  IppMessage first(IppMessage::kPrintJob);
  IppMessage second(IppMessage::kPrintJob);
  EXPECT_EQ(second.sid(), first.sid() + 1) << "one counter for the whole run";

  // No attributes: eight header bytes and the end tag.
  first.setSid(1);
  // The header is version 01 01, operation 00 02 for kPrintJob and request id 00 00 00 01 from
  // setSid(1); every group is empty, so only the end tag 0x03 follows.
  EXPECT_EQ(first.getData(), (Bytes{0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x03}));

  auto charset = IppAttribute::attributeWithTag(0x47, "attributes-charset", "utf-8");
  auto copies = IppAttribute::attributeWithTag(0x21, "copies", int64_t{2});
  first.operationAttributes().push_back(charset);
  first.printerAttributes().push_back(copies);
  // The operation attribute follows delimiter 0x01 and the printer attribute delimiter 0x04, and
  // each attribute's bytes match its own getData.
  EXPECT_EQ(first.getData(), join({{0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01}, {0x01}, *charset.getData(),
                                   {0x04}, *copies.getData(), {0x03}}))
      << "the empty job and unsupported groups write no delimiter";
}

TEST(IppRequestTest, StatusCodeOfAResponse) {
  // The status code is bytes two and three read big-endian; three bytes cannot hold it, and 0xFFFF
  // comes back instead.
  EXPECT_EQ(IppMessage::getStatusCode(Bytes{0x01, 0x01, 0x04, 0x00}), 0x0400);
  EXPECT_EQ(IppMessage::getStatusCode(Bytes{0x01, 0x01, 0x04}), 0xFFFF);
}

TEST(IppRequestTest, ResponsesDecodeWithTheirStatusMessage) {
  auto attribute = [](uint8_t tag, std::string_view name, std::string_view value) {
    return join({{tag, 0x00, static_cast<uint8_t>(name.size())}, text(name), {0x00, static_cast<uint8_t>(value.size())},
                 text(value)});
  };
  // The header carries status 0x040B and request id 0x00010007; group 0x02 holds one attribute
  // followed by a second value with an empty name.
  Bytes refused = join({{0x01, 0x01, 0x04, 0x0B, 0x00, 0x01, 0x00, 0x07, 0x01},
                        attribute(0x47, "attributes-charset", "utf-8"),
                        attribute(0x41, "status-message", "Unsupported document-format mimeMediaType value."),
                        {0x02}, attribute(0x44, "job-state-reasons", "none"), attribute(0x44, "", "queued"),
                        {0x03}});
  auto response = IppResponse::parse(refused);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->statusCode(), 0x040B);
  EXPECT_EQ(response->requestId(), 0x00010007) << "the high half first";
  EXPECT_FALSE(IppResponse::isSuccess(response->statusCode()));
  EXPECT_EQ(response->statusMessage(), "Unsupported document-format mimeMediaType value.");
  ASSERT_EQ(response->attributes().size(), 3u);
  // A value with an empty name is added to the attribute before it, so there are three attributes
  // and the last has two values.
  EXPECT_EQ(response->attributes()[2].values, (std::vector<std::string>{"none", "queued"}));

  // Cut anywhere before the end tag, or an attribute outside any group.
  for (size_t length = 0; length < refused.size(); ++length) {
    // Every prefix shorter than the whole, down to zero bytes, is refused, so a response counts
    // only once its end tag has been read.
    EXPECT_FALSE(IppResponse::parse(std::span(refused).first(length))) << length;
  }
  // Here an attribute follows the header with no group delimiter before it.
  EXPECT_FALSE(IppResponse::parse(join({{0x01, 0x01, 0, 0, 0, 0, 0, 1}, attribute(0x41, "a", "b"), {0x03}})));
  // 0x0001 counts as success, unlike 0x040B above.
  EXPECT_TRUE(IppResponse::isSuccess(0x0001));
}

}  // namespace
}  // namespace quorlane
