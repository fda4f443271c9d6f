// Keyed archives, Base64 and XML at the sizes the application meets: the
// settings file, a long printers file, a large image in Base64 and a large
// service reply.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <random>

#include "core/util/Base64.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"

namespace {

using namespace quorlane;

// Freed blocks stay in the heap, so the figures show the codecs and not the
// cost of faulting in fresh pages for every 50 MB result, which on a virtual
// machine can exceed the work itself.
const bool kReuseMemory = [] {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

Value settingsDictionary(int entries) {
  ValueDict store;
  for (int i = 0; i < entries; ++i) {
    std::string key = "key" + std::to_string(i);
    switch (i % 5) {
      case 0: store[key] = "value of setting " + std::to_string(i); break;
      case 1: store[key] = i; break;
      case 2: store[key] = i % 2 == 0; break;
      case 3: store[key] = Date{700000000.0 + i}; break;
      default: store[key] = ValueArray{"http://host.test/" + std::to_string(i), "Title", Date{1.0 * i}};
    }
  }
  return store;
}

void BM_SettingsArchiveRoundTrip(benchmark::State& state) {
  Value store = settingsDictionary(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    auto data = KeyedArchiver::archivedDataWithRootValue(store);
    auto back = KeyedUnarchiver::unarchivedValueWithData(*data);
    if (!back) state.SkipWithError("round trip failed");
    bytes = data->size();
  }
  state.counters["archive_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SettingsArchiveRoundTrip)->Arg(200)->Unit(benchmark::kMicrosecond);

// Shaped like a printer record: identity texts, numbers, a profile and trays.
struct Tray : Coding {
  std::string name;
  int64_t width = 0, height = 0;
  void encodeWithCoder(KeyedArchiver& c) const override {
    c.encodeString("name", name);
    c.encodeInt("width", width);
    c.encodeInt("height", height);
  }
  void initWithCoder(KeyedUnarchiver& c) override {
    name = c.decodeString("name").value_or("");
    width = c.decodeInt("width").value_or(0);
    height = c.decodeInt("height").value_or(0);
  }
};

struct PrinterLike : Coding {
  std::string publicId, title, host, model, driver;
  int64_t type = 0, port = 0, resolution = 0;
  bool online = false;
  std::vector<std::shared_ptr<Tray>> papers;
  std::shared_ptr<Tray> paper;
  void encodeWithCoder(KeyedArchiver& c) const override {
    c.encodeString("publicId", publicId);
    c.encodeString("title", title);
    c.encodeString("host", host);
    c.encodeString("model", model);
    c.encodeString("driver", driver);
    c.encodeInt("type", type);
    c.encodeInt("port", port);
    c.encodeInt("resolution", resolution);
    c.encodeBool("online", online);
    c.encodeArray("papers", papers);
    c.encodeObject("paper", paper);
  }
  void initWithCoder(KeyedUnarchiver& c) override {
    publicId = c.decodeString("publicId").value_or("");
    title = c.decodeString("title").value_or("");
    host = c.decodeString("host").value_or("");
    model = c.decodeString("model").value_or("");
    driver = c.decodeString("driver").value_or("");
    type = c.decodeInt("type").value_or(0);
    port = c.decodeInt("port").value_or(0);
    resolution = c.decodeInt("resolution").value_or(0);
    online = c.decodeBool("online").value_or(false);
    papers = c.decodeArray<Tray>("papers").value_or(std::vector<std::shared_ptr<Tray>>{});
    paper = c.decodeObject<Tray>("paper");
  }
};

void BM_PrinterRecordsArchiveRoundTrip(benchmark::State& state) {
  ArchiveClassRegistry::shared().registerClass<PrinterLike>("BenchPrinter");
  ArchiveClassRegistry::shared().registerClass<Tray>("BenchPaper");
  std::vector<std::shared_ptr<PrinterLike>> printers;
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto p = std::make_shared<PrinterLike>();
    p->publicId = "printer-" + std::to_string(i);
    p->title = "Office printer " + std::to_string(i);
    p->host = "192.168.1." + std::to_string(i % 250);
    p->model = "LaserJet 4000";
    p->driver = "HP LaserJet 4000,1,hp-lj4000";
    p->type = i % 4;
    p->port = 9100;
    p->resolution = 600;
    p->online = i % 2 == 0;
    for (const char* name : {"A4", "Letter", "Legal"}) {
      auto t = std::make_shared<Tray>();
      t->name = name;
      t->width = 2100;
      t->height = 2970;
      p->papers.push_back(t);
    }
    p->paper = p->papers[0];
    printers.push_back(p);
  }
  for (auto _ : state) {
    auto data = KeyedArchiver::archivedDataWithRootArray(printers);
    auto back = KeyedUnarchiver::unarchivedArrayWithData<PrinterLike>(*data);
    if (!back || back->size() != printers.size()) state.SkipWithError("round trip failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrinterRecordsArchiveRoundTrip)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

Bytes randomBytes(size_t size) {
  Bytes data(size);
  std::mt19937_64 random(1);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t v = random();
    std::memcpy(&data[i], &v, 8);
  }
  return data;
}

constexpr size_t kBase64Bytes = 50u << 20;

void BM_Base64Encode(benchmark::State& state) {
  Bytes data = randomBytes(kBase64Bytes);
  for (auto _ : state) benchmark::DoNotOptimize(Base64::encodeBase64WithData(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& state) {
  std::string text = *Base64::encodeBase64WithData(randomBytes(kBase64Bytes));
  for (auto _ : state) benchmark::DoNotOptimize(Base64::decodeBase64WithString(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

// A service reply of printer records, about 5 MB.
std::string serviceReply() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"urn:soap\"><soap:Body>"
      "<GetPrintersResponse><GetPrintersResult>\n";
  for (int i = 0; xml.size() < (5u << 20); ++i) {
    xml += "  <Printer Id=\"" + std::to_string(i) + "\" Type=\"3\">\n    <Name>Printer &amp; Co " + std::to_string(i) +
           "</Name>\n    <Location>Floor 2, Room " + std::to_string(i) +
           "</Location>\n    <Papers><Paper Name=\"A4\" Width=\"2100\" Height=\"2970\"/>"
           "<Paper Name=\"Letter\" Width=\"2159\" Height=\"2794\"/></Papers>\n  </Printer>\n";
  }
  return xml + "</GetPrintersResult></GetPrintersResponse></soap:Body></soap:Envelope>";
}

void BM_XmlParseServiceReply(benchmark::State& state) {
  std::string xml = serviceReply();
  for (auto _ : state) {
    auto root = XmlElement::elementWithData(xml);
    if (!root) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_XmlParseServiceReply)->Unit(benchmark::kMillisecond);

}  // namespace
