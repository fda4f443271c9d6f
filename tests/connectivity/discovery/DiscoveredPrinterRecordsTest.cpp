/*
 * Checks how DiscoveredPrinterRecords turns what the network reports into printer records: Bonjour
 * service names and TXT entries, desktop-client XML and client strings, WSD metadata, SNMP fields
 * and typed addresses. Bonjour cases go through the fake DNS-SD service, which is resolved with
 * the given addresses and TXT entries before a record is built from it. Several cases feed control
 * characters, a bidirectional mark and overlong text. They check that shown titles and
 * descriptions come out with newlines turned to spaces, escape bytes dropped and length capped at
 * 255.
 */
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <sys/socket.h>

#include "FakeDnsSd.h"
#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/WSDDiscovery.h"
#include "support/FakeWsdPrinter.h"
#include "core/util/XmlElement.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {
namespace {

using Records = DiscoveredPrinterRecords;
using Txt = Records::Txt;

// A name holding " @ " gives the text before it, trimmed, as the model, whatever the product entry
// says. Otherwise the product entry is returned as is, parentheses included. With neither, the
// result is empty. A name starting with "@" has nothing before it, so the product entry is used.
TEST(DiscoveredPrinterRecords, BonjourModelText) {
  struct Case {
    std::string name;
    Txt txt;
    std::optional<std::string> model;
  } cases[] = {
      {"HP LaserJet 400 @ office-mac", {{"product", "(Other)"}}, "HP LaserJet 400"},
      {"Lab Printer", {{"product", "(HP LaserJet 400)"}}, "(HP LaserJet 400)"},
      {"Lab Printer", {}, std::nullopt},
      {"@office", {{"product", "(Brother HL)"}}, "(Brother HL)"},  // nothing before the "@"
  };
  for (auto& c : cases) EXPECT_EQ(Records::bonjourModelText(c.name, c.txt), c.model) << c.name;
}

// Resolves a fake service with the given addresses and TXT entries, encoded by txtRecord, and
// builds a record from it. A null pointer means the service was rejected.
std::shared_ptr<HXPrinter> bonjour(const std::string& name, const std::vector<std::string>& txt,
                                   std::vector<net::SocketAddress> addresses,
                                   const std::string& type = Records::kIppType) {
  auto service = test::fakeService(name, type);
  service->resolve(std::move(addresses), test::txtRecord(txt));
  return Records::bonjourPrinter(*service, type);
}

TEST(DiscoveredPrinterRecords, BonjourPrinters) {
  // Two IPv4 addresses on different ports and one IPv6 address, so the tests can see which address
  // and port end up in the public id.
  net::SocketAddress v4{AF_INET, "127.0.0.5", 631}, v4b{AF_INET, "127.0.0.6", 632}, v6{AF_INET6, "::1", 631};
  auto ipp = bonjour("Lab", {"rp=ipp/print", "note=Room 4"}, {v4});
  ASSERT_TRUE(ipp);
  EXPECT_EQ(ipp->resourcePath(), "ipp/print");
  EXPECT_EQ(ipp->publicId(), "127.0.0.5:631/ipp/print");
  EXPECT_EQ(ipp->description(), "Room 4");
  EXPECT_EQ(ipp->title(), "Lab");
  EXPECT_EQ(ipp->protocol(), Records::kIppType);
  EXPECT_TRUE(ipp->online());
  EXPECT_EQ(ipp->discovery(), HXPrinter::kDiscoveryBonjour);
  EXPECT_FALSE(ipp->lpdQueue());

  // No "/" in "rp", or none at all: "/ipp"; the last IPv4 address wins.
  for (auto txt : {std::vector<std::string>{"rp=queue"}, std::vector<std::string>{}}) {
    auto p = bonjour("Lab", txt, {v4, v6, v4b});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->resourcePath(), "/ipp");
    EXPECT_EQ(p->publicId(), "127.0.0.6:632//ipp");
  }
  // LPD printers keep their queue apart from the resource path.
  EXPECT_EQ(bonjour("Lab", {"rp=queue"}, {v4}, Records::kLpdType)->lpdQueue(), "queue");
  // With no "rp" entry, an LPD record takes the queue "lp".
  EXPECT_EQ(bonjour("Lab", {}, {v4}, Records::kLpdType)->lpdQueue(), "lp");
  // An empty name falls back to "ty".
  EXPECT_EQ(bonjour("", {"ty=Typed"}, {v4})->title(), "Typed");
  // Names and notes from the network are shown without control characters.
  auto hostile = bonjour("Lab\x1B[2J\nPrinter", {"note=Room\x07 4"}, {v4});
  // The escape byte is dropped and the newline becomes a space, so "Lab", ESC, "[2J", newline,
  // "Printer" shows as "Lab[2J Printer"; the bell in the note is dropped too.
  EXPECT_EQ(hostile->title(), "Lab[2J Printer");
  EXPECT_EQ(hostile->description(), "Room 4");

  // No record is made without an IPv4 address, without any address, or for the two names below.
  EXPECT_FALSE(bonjour("Lab", {}, {v6}));
  EXPECT_FALSE(bonjour("Lab", {}, {}));
  EXPECT_FALSE(bonjour("Quillfern_PC", {}, {v4}));
  EXPECT_FALSE(bonjour("x Halvorix_y", {}, {v4}));
}

// The client string reads "<name>/<os>-<digits>", with the name "client" when there is no slash.
// The digits split as first, second, rest, so "5012" reads 5.0.12. "win" and "mac" are spelled out
// and other OS codes are kept. Too few digits, as in "50", or no string at all gives the generic
// text.
TEST(DiscoveredPrinterRecords, DesktopClientDescriptions) {
  struct Case {
    std::optional<std::string> client;
    std::string description;
  } cases[] = {{"Office/win-5012", "Via Office 5.0.12 on Windows"},
               {"mac-1234", "Via client 1.2.34 on MacOS"},
               {"Office/lnx-1234", "Via Office 1.2.34 on lnx"},
               {"Office/win-50", "Via desktop client"},
               {std::nullopt, "Via desktop client"}};
  for (auto& c : cases) EXPECT_EQ(Records::desktopClientDescription(c.client), c.description) << c.client.value_or("-");
}

// What a name in an XML answer may hold (XML carries no terminal escapes),
// and what may reach the screen.
const std::string kHostileName = "Office\nLaser\u202Egnp.exe" + std::string(400, 'x');

// A shown name must be at most 255 bytes and hold no newline or raw U+202E. It must keep its
// readable start, with the newline as a space and the mark spelled "<U+202E>", so the 400 trailing
// characters get cut.
void expectShownClean(const std::optional<std::string>& text) {
  ASSERT_TRUE(text);
  EXPECT_LE(text->size(), 255u);
  EXPECT_EQ(text->find('\n'), std::string::npos) << *text;
  EXPECT_EQ(text->find("\u202E"), std::string::npos) << *text;
  EXPECT_TRUE(text->starts_with("Office Laser<U+202E>gnp.exe")) << *text;
}

TEST(DiscoveredPrinterRecords, NamesFromDesktopClientsAndWsPrintDevicesAreCleaned) {
  auto xml = XmlElement::elementWithData("<printer><title>" + kHostileName + "</title><public-id>p</public-id></printer>");
  ASSERT_TRUE(xml);
  expectShownClean(Records::desktopClientPrinter(*xml, "pc:1", "Office\n/win-5012", "en_US")->title());
  // The escape byte in the client string is dropped before parsing, so the version still reads
  // 5.0.12.
  EXPECT_EQ(Records::desktopClientPrinter(*xml, "pc:1", "Office\x1b/win-5012", "en_US")->description(),
            "Via Office 5.0.12 on Windows");

  // The same hostile name arrives as a WSD ModelName, and parseMetadata takes the title from it.
  auto metadata = test::FakeWsdPrinter::soap(
      "<mex:Metadata><mex:MetadataSection Dialect=\"http://x/devprof/ThisModel\"><wsdp:ThisModel>"
      "<wsdp:ManufacturerUrl/><wsdp:ModelName>" + kHostileName + "</wsdp:ModelName></wsdp:ThisModel>"
      "</mex:MetadataSection></mex:Metadata>");
  auto printer = WSDDiscovery::parseMetadata(metadata, "10.0.0.5:3702");
  ASSERT_TRUE(printer);
  expectShownClean(printer->title());
}

TEST(DiscoveredPrinterRecords, DesktopClientPrinterReadsDetails) {
  auto xml = XmlElement::elementWithData(std::string_view(
      "<printer><title>Office Laser</title><public-id>pid-1</public-id><details><landscape>1</landscape>"
      "<capabilities color=\"yes\"/><paper-formats><paper-format format=\"1\" width=\"2159\" height=\"2794\" "
      "name=\"Letter\"/><paper format=\"9\" width=\"2100\" height=\"2970\">A4</paper><other format=\"3\"/>"
      "</paper-formats><bins><bin bin=\"7\" name=\"Tray 1\"/><bin bin=\"8\">Tray 2</bin></bins></details></printer>"));
  ASSERT_TRUE(xml);
  auto us = Records::desktopClientPrinter(*xml, "pc.local:8080", "Office/win-5012", "en_US");
  EXPECT_EQ(us->type(), HXPrinter::kTypeDesktopClient);
  EXPECT_EQ(us->title(), "Office Laser");
  EXPECT_EQ(us->publicId(), "pid-1");
  EXPECT_EQ(us->address(), "pc.local:8080");
  EXPECT_EQ(us->description(), "Via Office 5.0.12 on Windows");
  EXPECT_TRUE(us->hasLandscape());
  EXPECT_TRUE(us->hasColor());
  ASSERT_EQ(us->papers().size(), 2u);
  EXPECT_EQ(us->papers()[1]->title(), "A4");
  EXPECT_EQ(us->defaultPaperId(), "1");
  ASSERT_EQ(us->bins().size(), 2u);
  EXPECT_EQ(us->bins()[1]->title(), "Tray 2");
  EXPECT_EQ(Records::desktopClientPrinter(*xml, "a:1", std::nullopt, "de_DE")->defaultPaperId(), "9");
}

// MFG/MDL or MANUFACTURER/MODEL pairs in deviceID give maker and model joined by a space, and the
// maker is not repeated when the model already begins with it. A model alone is used as is. An
// unreadable deviceID falls back to deviceDescr, and an empty record gives no model.
TEST(DiscoveredPrinterRecords, SnmpModelsAndRecords) {
  struct Case {
    SnmpRecord record;
    std::optional<std::string> model;
  } cases[] = {
      {{{"deviceID", "MFG:HP;MDL:HP LaserJet 400;"}}, "HP LaserJet 400"},
      {{{"deviceID", "MFG:Brother;MDL:HL-2270DW;"}}, "Brother HL-2270DW"},
      {{{"deviceID", "MANUFACTURER:EPSON;MODEL:ET-2750;CMD:ESC"}}, "EPSON ET-2750"},
      {{{"deviceID", "MDL:LX-300;"}}, "LX-300"},
      {{{"deviceID", "nonsense"}, {"deviceDescr", "Laser 5"}}, "Laser 5"},
      {{}, std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(Records::snmpModelText(c.record), c.model);

  auto named = Records::snmpPrinter({{"printerName", "queue"}, {"sysName", "lab"}, {"sysLocation", "Room"}},
                                    "127.0.0.7", Records::rawPort());
  EXPECT_EQ(named->title(), "queue");
  EXPECT_EQ(named->description(), "Room");
  // With no resource path, the public id ends in "(null)".
  EXPECT_EQ(named->publicId(), fmt::format("127.0.0.7:{}/(null)", Records::rawPort()));
  EXPECT_EQ(named->protocol(), Records::kRawType);
  EXPECT_FALSE(named->resourcePath());
  // An empty printerName falls back to sysName.
  EXPECT_EQ(Records::snmpPrinter({{"printerName", ""}, {"sysName", "lab"}}, "h", 1)->title(), "lab");
  auto hostile = Records::snmpPrinter({{"sysName", "lab\x1B]0;x\x07"}, {"sysLocation", std::string(600, 'r')}}, "h", 1);
  // The escape and bell bytes are dropped, and the 600-character location is cut to at most 255
  // bytes.
  EXPECT_EQ(hostile->title(), "lab]0;x");
  EXPECT_LE(hostile->description()->size(), 255u);

  // The protocol comes from the port: lpdPort() gives an LPD record, while a port with no known
  // protocol, such as 80, gives none.
  auto typed = Records::typedAddressPrinter("127.0.0.8", Records::lpdPort());
  EXPECT_EQ(typed->title(), "127.0.0.8");
  EXPECT_EQ(typed->publicId(), fmt::format("127.0.0.8:{}/manual-discovery", Records::lpdPort()));
  EXPECT_EQ(typed->protocol(), Records::kLpdType);
  EXPECT_EQ(typed->discovery(), HXPrinter::kDiscoveryManual);
  EXPECT_EQ(Records::protocolForPort(80), std::nullopt);
}

}  // namespace
}  // namespace quorlane
