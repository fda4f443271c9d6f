#include <gtest/gtest.h>

#include "connectivity/discovery/SnmpMessage.h"
#include "connectivity/discovery/SnmpNull.h"
#include "connectivity/discovery/SnmpOid.h"
#include "connectivity/discovery/SnmpReader.h"
#include "connectivity/discovery/SnmpUtils.h"

namespace quorlane {
namespace {

SnmpBytes hex(const std::string& text) {
  SnmpBytes out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

SnmpBytes getRequest(int32_t id, const std::string& oid) {
  auto pdu = SnmpPdu::objectWithType(SnmpPdu::kGetRequest, id, {{oid, SnmpNull::object()}});
  return SnmpMessage::objectWithVersion(0, "public", pdu)->encode();
}

TEST(SnmpCodec, EncodesGetRequestByteForByte) {
  EXPECT_EQ(getRequest(4, "1.3.6.1.2.1.25.3.2.1.3.1"),
            hex("30 29 02 01 00 04 06 70 75 62 6C 69 63 A0 1C 02 01 04 02 01 00 02 01 00 30 11 30 0F 06 0B 2B 06 01 "
                "02 01 19 03 02 01 03 01 05 00"));
}

TEST(SnmpCodec, LengthOctets) {
  struct Case {
    size_t length;
    std::string octets;
  } cases[] = {{0, "00"}, {127, "7F"}, {128, "81 80"}, {200, "81 C8"}, {300, "82 01 2C"}, {70000, "83 01 11 70"}};
  for (auto& c : cases) {
    SnmpBytes out;
    SnmpUtils::encodeLength(c.length, out);
    EXPECT_EQ(out, hex(c.octets)) << c.length;
    size_t offset = 0;
    EXPECT_EQ(SnmpUtils::decodeLengthFromData(out, offset), static_cast<int64_t>(c.length));
    EXPECT_EQ(offset, out.size());
  }
  // Length octets that end early, and lengths beyond four octets, are refused.
  for (auto bad : {"82 01", "85 00 00 00 00 01", ""}) {
    auto data = hex(bad);
    size_t offset = 0;
    EXPECT_EQ(SnmpUtils::decodeLengthFromData(data, offset), -1) << bad;
    EXPECT_EQ(offset, 0u);
  }
}

TEST(SnmpCodec, IntegersAndArcs) {
  struct IntCase {
    int32_t value;
    std::string octets;
  } ints[] = {{13, "02 01 0D"}, {200, "02 02 00 C8"}, {-1, "02 01 FF"}, {0, "02 01 00"}, {-129, "02 02 FF 7F"},
              {INT32_MIN, "02 04 80 00 00 00"}};
  for (auto& c : ints) EXPECT_EQ(SnmpInteger::objectWithInteger(c.value)->encode(), hex(c.octets)) << c.value;

  auto readInt = [](const std::string& octets) {
    auto data = hex(octets);
    size_t offset = 1;
    return std::dynamic_pointer_cast<SnmpInteger>(SnmpReader::read(data, offset, data.size() - 1));
  };
  // Leading filler so the value is not read as a message.
  EXPECT_EQ(readInt("00 02 01 FF")->value(), -1);
  EXPECT_EQ(readInt("00 02 00")->value(), 0);
  EXPECT_EQ(readInt("00 02 04 7F FF FF FF")->value(), INT32_MAX);
  EXPECT_EQ(readInt("00 02 05 00 FF FF FF FF"), nullptr);

  struct ArcCase {
    std::string oid;
    std::string octets;
  } arcs[] = {{"1.3.2435", "06 03 2B 93 03"}, {"1.3.127", "06 02 2B 7F"}, {"1.3.128", "06 03 2B 81 00"},
              {"1.3.4294967295", "06 06 2B 8F FF FF FF 7F"}};
  for (auto& c : arcs) EXPECT_EQ(SnmpOid::objectWithOid(c.oid)->encode(), hex(c.octets)) << c.oid;
  EXPECT_TRUE(SnmpOid::objectWithOid("1.3")->encode().empty());
}

TEST(SnmpCodec, ReadsObjectIdentifiers) {
  struct Case {
    std::string octets;
    const char* oid;  // null: refused
  } cases[] = {{"00 06 03 2B 06 01", "1.3.6.1"},
               {"00 06 01 2B", "1.3"},
               {"00 06 00", "1.3"},
               {"00 06 03 2B 93 03", "1.3.2435"},
               {"00 06 03 2B 06 81", nullptr},            // last arc left open
               {"00 06 07 2B 90 80 80 80 80 00", nullptr}}; // arc beyond 32 bits
  for (auto& c : cases) {
    auto data = hex(c.octets);
    size_t offset = 1;
    auto oid = std::dynamic_pointer_cast<SnmpOid>(SnmpReader::read(data, offset, data.size() - 1));
    if (c.oid) {
      ASSERT_TRUE(oid) << c.octets;
      EXPECT_EQ(oid->value(), c.oid);
    } else {
      EXPECT_EQ(oid, nullptr) << c.octets;
    }
  }
}

SnmpBytes response(const std::string& bindingHex, int32_t requestId = 5, int32_t error = 0) {
  auto binding = hex(bindingHex);
  SnmpBytes list = SnmpUtils::encodeObject(0x30, binding);
  SnmpBytes pdu;
  for (auto part : {SnmpInteger(requestId).encode(), SnmpInteger(error).encode(), SnmpInteger(0).encode(), list}) {
    pdu.insert(pdu.end(), part.begin(), part.end());
  }
  SnmpBytes content = hex("02 01 00 04 06 70 75 62 6C 69 63");
  auto wrapped = SnmpUtils::encodeObject(SnmpPdu::kGetResponse, pdu);
  content.insert(content.end(), wrapped.begin(), wrapped.end());
  return SnmpUtils::encodeObject(0x30, content);
}

TEST(SnmpCodec, ReadsResponseAndRoundTrips) {
  // sysName.0 = "lab"
  auto data = response("30 0F 06 08 2B 06 01 02 01 01 05 00 04 03 6C 61 62", 7, 2);
  auto message = SnmpReader::read(data);
  ASSERT_TRUE(message);
  ASSERT_TRUE(message->pdu());
  EXPECT_EQ(message->version()->value(), 0);
  EXPECT_EQ(message->communityString()->stringValue(), "public");
  EXPECT_EQ(message->pdu()->type(), SnmpPdu::kGetResponse);
  EXPECT_EQ(message->pdu()->requestId()->value(), 7);
  EXPECT_EQ(message->pdu()->error()->value(), 2);
  auto fields = message->pdu()->fields();
  ASSERT_EQ(fields.count("1.3.6.1.2.1.1.5.0"), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<SnmpOctetString>(fields["1.3.6.1.2.1.1.5.0"])->stringValue(), "lab");
  EXPECT_EQ(message->encode(), data);
  EXPECT_EQ(message->readable(),
            "[Message V=0 [OctetString \"public\"] [PDU R=7 E=2 Ei=0 [Sequence [Sequence [OID 1.3.6.1.2.1.1.5.0] "
            "[OctetString \"lab\"]]]]]");

  // An empty binding list reads as a sequence without fields.
  auto empty = SnmpReader::read(response(""));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->pdu()->varbindList()->fields().empty());
}

TEST(SnmpCodec, RefusesMalformedMessages) {
  struct Case {
    const char* what;
    SnmpBytes data;
  } cases[] = {
      {"not a sequence", hex("02 01 00")},
      {"empty", {}},
      {"tag only", hex("30")},
      {"content past the end", hex("30 05 02 01 00")},
      {"counter value", response("30 0A 06 05 2B 06 01 02 01 41 01 05")},
      {"GetNext is not read", hex("30 0E 02 01 00 04 00 A1 07 02 01 01 02 01 00 02")},
      {"pdu without bindings", hex("30 10 02 01 00 04 00 A2 09 02 01 01 02 01 00 02 01 00")},
      {"inner length past its parent", hex("30 08 30 03 02 05 00 00 00 00")},
      {"five length octets", hex("30 07 04 85 00 00 00 00 01")},
  };
  for (auto& c : cases) EXPECT_EQ(SnmpReader::read(c.data), nullptr) << c.what;

  // Deep nesting is refused instead of recursing without bound.
  SnmpBytes chain = {0x30, 0x00};
  for (int i = 0; i < 100; ++i) chain = SnmpUtils::encodeObject(0x30, chain);
  EXPECT_EQ(SnmpReader::read(chain), nullptr);
}

TEST(SnmpCodec, SkipsMalformedBindings) {
  // A binding holding three values, then a good one.
  auto data = response(
      "30 09 06 03 2B 06 01 05 00 05 00 "
      "30 0F 06 08 2B 06 01 02 01 01 05 00 04 03 6C 61 62");
  auto message = SnmpReader::read(data);
  ASSERT_TRUE(message);
  auto fields = message->pdu()->fields();
  EXPECT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields.count("1.3.6.1.2.1.1.5.0"), 1u);
}

}  // namespace
}  // namespace quorlane
