// SNMP codec throughput and printer-record building for DNS-SD services.

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/NetServices.h"
#include "connectivity/discovery/SnmpDiscovery.h"
#include "connectivity/discovery/SnmpMessage.h"
#include "connectivity/discovery/SnmpOctetString.h"
#include "connectivity/discovery/SnmpReader.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"

namespace {

using namespace quorlane;

const std::vector<std::string> kPrinterOids = {"1.3.6.1.4.1.2699.1.2.1.2.1.1.2.1", "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1"};

void BM_SnmpEncodeRequest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SnmpDiscovery::requestData(5, kPrinterOids));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnmpEncodeRequest);

void BM_SnmpDecodeResponse(benchmark::State& state) {
  std::map<std::string, SnmpFieldPtr> fields = {
      {kPrinterOids[0], SnmpOctetString::objectWithString("Lab Printer")},
      {kPrinterOids[1], SnmpOctetString::objectWithString("MFG:HP;MDL:HP LaserJet 400;CMD:PCL,PJL;CLS:PRINTER;")}};
  auto bytes =
      SnmpMessage::objectWithVersion(0, "public", SnmpPdu::objectWithType(SnmpPdu::kGetResponse, 5, fields))->encode();
  for (auto _ : state) {
    auto message = SnmpReader::read(bytes);
    benchmark::DoNotOptimize(message->pdu()->fields());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_SnmpDecodeResponse);

// A resolved service as the DNS-SD browser hands it over.
class ResolvedService : public net::DnsSdService {
 public:
  explicit ResolvedService(int index) : DnsSdService(serviceName(index), "_ipp._tcp.", "local.") {
    std::vector<uint8_t> txt;
    for (std::string entry : {std::string("rp=ipp/print"), std::string("note=Floor ") + std::to_string(index % 7),
                              std::string("product=(HP LaserJet ") + std::to_string(400 + index % 50) + ")"}) {
      txt.push_back(uint8_t(entry.size()));
      txt.insert(txt.end(), entry.begin(), entry.end());
    }
    setResolved("printer.local", 631, {{AF_INET, "10.0." + std::to_string(index / 250) + "." +
                                                     std::to_string(index % 250 + 1), 631}},
                std::move(txt));
  }
  void resolveWithTimeout(Clock::Duration) override {}
  void stop() override {}

 private:
  static std::string serviceName(int index) {
    return index % 3 == 0 ? "HP LaserJet " + std::to_string(index) + " @ office-" + std::to_string(index)
                          : "Printer " + std::to_string(index);
  }
};

struct AcceptingLibrary : HXDriverLibrary {
  bool setDriverDetails(HXPrinter&) override { return true; }
};

void BM_BuildRecordsForServices(benchmark::State& state) {
  auto library = std::make_shared<AcceptingLibrary>();
  for (int code = 0; code < 4; ++code) HXDriverLibrary::registerLibrary(code, library);
  std::vector<std::unique_ptr<ResolvedService>> services;
  for (int i = 0; i < state.range(0); ++i) services.push_back(std::make_unique<ResolvedService>(i));
  for (auto _ : state) {
    for (auto& service : services) {
      auto printer = DiscoveredPrinterRecords::bonjourPrinter(*service, "_ipp._tcp.");
      auto model = DiscoveredPrinterRecords::bonjourModelText(service->name(), NetServices::parseTxtRecord(*service));
      benchmark::DoNotOptimize(DiscoveredPrinterRecords::applyDriver(*printer, model));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildRecordsForServices)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
