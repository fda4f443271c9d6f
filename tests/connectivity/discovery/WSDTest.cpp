#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "connectivity/discovery/WSDDiscovery.h"
#include "connectivity/network/WSDMessages.h"
#include "connectivity/senders/WSDJobSender.h"
#include "integration/support/SenderHarness.h"
#include "core/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "support/FakeWsdPrinter.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::FakeWsdPrinter;

TEST(WSDMessagesTest, AddressesFromTheNetworkAreEscaped) {
  const std::string get = wsd::get("urn:x\"/><wsa:Action>evil</wsa:Action><a b=\"&");
  EXPECT_EQ(get.find("<wsa:Action>evil"), std::string::npos);
  EXPECT_NE(get.find("urn:x\"/&gt;&lt;wsa:Action&gt;evil"), std::string::npos);
  EXPECT_EQ(get.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope", 0), 0u);
  EXPECT_NE(wsd::probe().find("<wsd:Types>wsdp:Device</wsd:Types>"), std::string::npos);
}

TEST(WSDDiscoveryTest, ProbeMatchesAndMetadata) {
  struct MatchCase {
    const char* xaddrs;
    std::optional<std::string> transport;
  } matches[] = {
      {"http://[fe80::1]/d http://10.0.0.5:5357/d", "http://10.0.0.5:5357/d"},
      {"http://10.0.0.5:5357/d", "http://10.0.0.5:5357/d"},
      {"file:///etc/passwd", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : matches) {
    SCOPED_TRACE(c.xaddrs);
    auto match = WSDDiscovery::parseProbeMatch(FakeWsdPrinter::soap(
        std::string("<wsd:ProbeMatches><wsd:ProbeMatch><wsa:EndpointReference><wsa:Address>urn:uuid:1</wsa:Address>"
                    "</wsa:EndpointReference><wsd:XAddrs>") +
        c.xaddrs + "</wsd:XAddrs></wsd:ProbeMatch></wsd:ProbeMatches>"));
    ASSERT_EQ(match.has_value(), c.transport.has_value());
    if (match) {
      EXPECT_EQ(match->transportAddress, *c.transport);
      EXPECT_EQ(match->endpointAddress, "urn:uuid:1");
    }
  }

  auto metadata = [](const std::string& maker, const std::string& model, const std::string& service) {
    return FakeWsdPrinter::soap(
        "<mex:Metadata><mex:MetadataSection Dialect=\"http://x/devprof/ThisModel\"><wsdp:ThisModel>"
        "<wsdp:Manufacturer>" + maker + "</wsdp:Manufacturer><wsdp:ModelName>" + model +
        "</wsdp:ModelName></wsdp:ThisModel></mex:MetadataSection><mex:MetadataSection "
        "Dialect=\"http://x/devprof/Relationship\"><wsdp:Relationship><wsdp:Hosted><wsa:EndpointReference>"
        "<wsa:Address>" + service + "</wsa:Address></wsa:EndpointReference><wsdp:Types>wprt:PrinterServiceType"
        "</wsdp:Types></wsdp:Hosted></wsdp:Relationship></mex:MetadataSection></mex:Metadata>");
  };
  struct MetadataCase {
    std::string maker, model, service;
    std::optional<std::string> title;
    std::optional<std::string> address;
  } cases[] = {
      {"EPSON", "ET-2750 Series", "http://10.0.0.5/print", "Epson ET-2750 Series", "http://10.0.0.5/print"},
      {"HP", "HP LaserJet 400", "https://10.0.0.6/p", "HP LaserJet 400", "https://10.0.0.6/p"},
      {"Microsoft Corporation", "Windows Computer", "http://10.0.0.7/", std::nullopt, std::nullopt},
      // A print service that is no web address is not taken: the upload would go there.
      {"HP", "HP LaserJet 400", "file:///tmp/x", "HP LaserJet 400", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maker);
    auto printer = WSDDiscovery::parseMetadata(metadata(c.maker, c.model, c.service), "10.0.0.5:3702");
    ASSERT_EQ(printer != nullptr, c.title.has_value());
    if (!printer) continue;
    EXPECT_EQ(printer->title(), c.title);
    EXPECT_EQ(printer->address(), c.address);
    EXPECT_EQ(printer->publicId(), "10.0.0.5:3702");
    EXPECT_EQ(printer->protocol(), "WSD/WPRT");
    EXPECT_TRUE(printer->driver());
  }
}

struct Found : WSDDiscoveryDelegate {
  std::vector<std::pair<std::shared_ptr<HXPrinter>, std::string>> printers;
  void wsdDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string& host) override {
    printers.emplace_back(printer, host);
  }
  // One search, until the first answer has been made a record.
  static std::shared_ptr<Found> search() {
    auto found = std::make_shared<Found>();
    auto discovery = std::make_shared<WSDDiscovery>();
    discovery->setDelegate(found);
    discovery->start();
    RunLoop::main().runUntil([&] { return !found->printers.empty(); }, std::chrono::seconds(5));
    discovery->stop();
    return found;
  }
};

TEST(WSDDiscoveryTest, AnsweringDeviceBecomesARecordWithItsPrintService) {
  FakeWsdPrinter device;
  test::ScopedEnv target("QUORLANE_WSD_MULTICAST", "127.0.0.1");
  test::ScopedEnv port("QUORLANE_WSD_PORT", std::to_string(device.udpPort()));
  auto found = Found::search();
  ASSERT_EQ(found->printers.size(), 1u);
  const auto& [record, host] = found->printers[0];
  EXPECT_EQ(record->title(), "Epson ET-2750 Series");
  EXPECT_EQ(record->address(), device.printServiceUrl());
  EXPECT_EQ(host, "127.0.0.1:" + std::to_string(device.udpPort()));
  // The device's own endpoint names it; where it answered from named it before.
  EXPECT_EQ(record->publicId(), "urn:uuid:printer-1");
  EXPECT_EQ(record->formerPublicId(), host);
  EXPECT_EQ(device.probes(), 1);
}

TEST(WSDDiscoveryTest, ADeviceAnsweringFromANewPortEachTimeStaysOnePrinter) {
  FakeWsdPrinter device;
  test::ScopedEnv target("QUORLANE_WSD_MULTICAST", "127.0.0.1");
  test::ScopedEnv port("QUORLANE_WSD_PORT", std::to_string(device.udpPort()));
  ScopedGlobals globals;
  std::filesystem::remove(HXPrinterList::path());
  HXPrinterList list;
  // Chosen in an earlier version, which knew it by where an answer came
  // from, a port it no longer answers from.
  auto stored = std::make_shared<HXPrinter>();
  stored->setType(HXPrinter::kTypeWiFi);
  stored->setDiscovery(HXPrinter::kDiscoveryWsd);
  stored->setProtocol("WSD/WPRT");
  stored->setPublicId("127.0.0.1:1");
  list.addPrinter(stored);
  list.setSelectedPrinter(stored);
  stored->profile()->setCopies(2);

  auto search = [&] {
    auto found = Found::search();
    EXPECT_EQ(found->printers.size(), 1u);
    if (found->printers.empty()) return std::string();
    list.addPrinter(found->printers[0].first);
    return found->printers[0].second;
  };
  std::set<std::string> hosts;
  for (int i = 0; i < 3; ++i) {
    hosts.insert(search());
    device.answerFromNewPorts();
  }
  EXPECT_EQ(hosts.size(), 3u) << "each answer came from another port";
  ASSERT_EQ(list.printers().size(), 1u);
  EXPECT_EQ(list.printers()[0], stored);
  EXPECT_EQ(stored->publicId(), "urn:uuid:printer-1");
  EXPECT_EQ(stored->address(), device.printServiceUrl());
  EXPECT_EQ(stored->profile()->copies(), 2);
  EXPECT_EQ(list.selectedPrinter(), stored);
}

// The document part of an upload body: between the part's blank line and the
// closing delimiter.
std::string documentPart(const std::string& body) {
  const std::string marker = "Content-ID : <000001>\r\n\r\n";
  const auto start = body.find(marker);
  const auto end = body.rfind("\r\n--__PRINTSERVICE__--\r\n");
  if (start == std::string::npos || end == std::string::npos) return {};
  return body.substr(start + marker.size(), end - start - marker.size());
}

TEST(WSDJobTest, JobGoesAsOneSendDocumentAfterCreatePrintJob) {
  FakeWsdPrinter printer;
  std::set<std::string> messageIds;
  for (int job = 0; job < 2; ++job) {
    test::SenderWorld world(printer.printServiceUrl(), "WSD/WPRT", 2);
    auto sender = WSDJobSender::sharedInstance();
    test::startJob(*sender, 2);
    ASSERT_TRUE(world.manager->waitForEnd());
    ASSERT_EQ(world.manager->failure, std::nullopt);

    auto requests = printer.requests();
    ASSERT_EQ(requests.size(), size_t(2 * (job + 1)));
    const auto& create = requests[requests.size() - 2];
    const auto& upload = requests.back();
    EXPECT_NE(create.body.find("<wsa:To>" + printer.printServiceUrl() + "</wsa:To>"), std::string::npos);
    EXPECT_NE(create.body.find("/CreatePrintJob</wsa:Action>"), std::string::npos);
    std::smatch id;
    ASSERT_TRUE(std::regex_search(create.body, id, std::regex("<wsa:MessageID>([^<]+)</wsa:MessageID>")));
    messageIds.insert(id[1]);

    EXPECT_EQ(upload.header("MIME-Version"), "1.0");
    EXPECT_EQ(upload.header("Content-Type"),
              "multipart/related; type=\"application/xop+xml\";boundary=\"__PRINTSERVICE__\";"
              "start=\"<OperationRequest>\";startinfo=\"application/soap+xml\"");
    EXPECT_EQ(upload.body.rfind("--__PRINTSERVICE__\r\n", 0), 0u);
    EXPECT_NE(upload.body.find("<wprt:JobId>42</wprt:JobId>"), std::string::npos);
    EXPECT_NE(upload.body.find("<wsa:To>" + printer.printServiceUrl() + "</wsa:To>"), std::string::npos);
    const auto expected = test::expectedJob(*world.manager, 2, 2);
    EXPECT_EQ(documentPart(upload.body), std::string(expected.begin(), expected.end()));
  }
  EXPECT_EQ(messageIds.size(), 2u);
}

TEST(WSDJobTest, PrinterThatGivesNoJobOrRefusesTheDocumentFailsTheJob) {
  struct Case {
    const char* name;
    test::FakeWsdOptions options;
    bool uploaded;
  } cases[] = {
      {"CreatePrintJob answered 500", {.createStatus = 500}, false},
      {"CreatePrintJob answered with a fault", {.createFault = true}, false},
      {"no job identifier", {.createWithoutJobId = true}, false},
      {"upload refused", {.uploadStatus = 500}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWsdPrinter printer(c.options);
    test::SenderWorld world(printer.printServiceUrl(), "WSD/WPRT");
    test::startJob(*WSDJobSender::sharedInstance(), 1);
    ASSERT_TRUE(world.manager->waitForEnd());
    EXPECT_TRUE(world.manager->failure);
    EXPECT_EQ(printer.requests().size(), c.uploaded ? 2u : 1u);
    EXPECT_EQ(world.manager->requests.size(), c.uploaded ? 1u : 0u) << "no page is rendered without a job";
  }

  // A device whose metadata named no print service.
  test::SenderWorld world("", "WSD/WPRT");
  world.printer->setAddress(std::nullopt);
  test::startJob(*WSDJobSender::sharedInstance(), 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "The printer offers no print service");
}

}  // namespace
}  // namespace quorlane
