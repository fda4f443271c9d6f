// How a page upload to an online printer ends when the receiver reads
// slowly: `quorlane --headless --script` picks, from the preview of a page
// of noise of about 650 KB, a printer of the online printing service, of a
// desktop print client or of the cloud print service, each standing behind
// a slow link, and prints to it. A link that reads steadily for longer than
// the whole-request limit gets the page whole and the job ends printed; a
// link that stops reading for more than twice the idle limit fails the job,
// and the service never gets the page, not even once the link reads on.

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/settings/Settings.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/SlowLink.h"
#include "integration/support/StoredPrinterRun.h"
#include "integration/support/WallClockWait.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PdfDocument.h"
#include "support/FakeCloudPrintService.h"
#include "support/FakeDesktopClient.h"
#include "support/FakeGoogle.h"
#include "support/FakeOnlineService.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDocuments.h"
#include "support/WebEngine.h"

namespace quorlane::test {
namespace {

using namespace std::chrono_literals;

const auto* const avahi = ::testing::AddGlobalTestEnvironment(new AvahiPeer);

// What the user reads when an online service has taken the job, and when
// it took the page whole and neither answered nor can withdraw it.
constexpr const char* kJobSent = "Job sent";
constexpr const char* kUnconfirmed = "The printer took the whole job but did not confirm it: it may still print.";

// The steps from the preview to the printer set-up, and back.
constexpr const char* kConfigure = "tap \"Print\"\nanswer \"Configure\"\nwait 1\n";
constexpr const char* kBack = "tap \"titlebar_back_button\"\nwait 1\n";

// One service the user prints to: its stand-ins, the way the program reaches
// them (settings, announcements) with the uploads going through a slow link,
// the steps that pick its printer, and what it got of the job.
class ServiceStandIn {
 public:
  virtual ~ServiceStandIn() = default;
  // Why the service cannot be reached here, if it cannot.
  virtual std::optional<std::string> unavailable() { return std::nullopt; }
  // The "host:port" the link passes the uploads on to.
  virtual std::string target() = 0;
  // Points the program at the service, its uploads going to `link`; what
  // it sets lives as long as the stand-in.
  virtual void reachThrough(const SlowLink& link) = 0;
  // The steps that pick the service's printer, from the preview back to it.
  virtual std::string pick() = 0;
  // The page the program makes: a photo, or a document.
  virtual bool writeDocument(const std::filesystem::path& path) = 0;
  virtual std::filesystem::path documentName() = 0;
  // What the service got of the job's page (for cloud print, of the job's
  // request), if it got it whole.
  virtual std::optional<std::string> received() = 0;
  // The page is what the program makes of the document: a whole JPEG of a
  // page, or for cloud print a PDF that opens with its one page.
  virtual void expectWhole(const std::string& got) = 0;
  // The job the service numbered, if it numbers them: its state there.
  virtual std::optional<std::string> jobState() { return std::nullopt; }

 protected:
  std::vector<std::unique_ptr<ScopedEnv>> settings_;
  void set(const std::string& name, const std::string& value) {
    settings_.push_back(std::make_unique<ScopedEnv>(name, value));
  }
};

// A photo of noise, which neither JPEG nor deflate makes much smaller,
// `width` by `height` pixels.
bool writeNoisePhoto(const std::filesystem::path& path, int width, int height) {
  auto image = gfx::Image::create(width, height);
  uint32_t state = 12345;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.mutableData() + y * image.stride());
    for (int x = 0; x < image.width(); ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = 0xFF000000u | (state >> 8);
    }
  }
  image.markDirty();
  const auto jpeg = gfx::JpegCodec::encode(image, 95);
  writeFile(path, std::string(jpeg.begin(), jpeg.end()));
  return !jpeg.empty();
}

// The services whose senders upload a JPEG of the page.
class PhotoService : public ServiceStandIn {
 public:
  // About 650 KB of JPEG on the page.
  bool writeDocument(const std::filesystem::path& path) override { return writeNoisePhoto(path, 300, 300); }
  std::filesystem::path documentName() override { return "noise.jpg"; }
  void expectWhole(const std::string& got) override {
    ASSERT_GT(got.size(), 4u);
    EXPECT_EQ(got.substr(got.size() - 2), "\xFF\xD9") << "the JPEG has no end";
    auto page = gfx::ImageDecoder::decode(std::vector<uint8_t>(got.begin(), got.end()));
    ASSERT_FALSE(page.isNull()) << "the page is no image";
    EXPECT_NEAR(double(page.height()) / double(page.width()), 2970.0 / 2100.0, 0.02) << "an A4 page";
  }
};

// The online printing service: a session an earlier run kept (its token
// in the settings file, as a run without a password store keeps it), the
// favourite it lists, and the uploads advertised at the link.
class OnlineService : public PhotoService {
 public:
  std::string target() override { return service_.address(); }
  void reachThrough(const SlowLink& link) override {
    service_.setPatience(60s);
    service_.advertiseUploadsAt(link.address());
    set(OnlineServiceEndpoints::kPrintingDomainVariable, service_.address());
    const ValueDict kept{{"serverToken", std::string(FakeOnlineService::kToken)}};
    auto archive = KeyedArchiver::archivedDataWithRootValue(Value(kept));
    writeFile(Settings::path(), std::string(archive->begin(), archive->end()));
  }
  std::string pick() override {
    return std::string(kConfigure) + "tap \"Business printers\"\nawait \"Office Favourite\" 30\n" +
           "tap \"Office Favourite\"\nwait 1\n" + kBack + kBack + "expect \"Office Favourite\"\n";
  }
  std::optional<std::string> received() override {
    const auto pages = service_.pages();
    if (pages.empty()) return std::nullopt;
    return std::string(pages[0].plain.begin(), pages[0].plain.end());
  }
  std::optional<std::string> jobState() override {
    const auto jobs = service_.jobs();
    if (jobs.size() != 1) return "jobs: " + std::to_string(jobs.size());
    return jobs.begin()->second;
  }

 private:
  FakeOnlineService service_;
};

// A desktop print client announced on the local network at the link's
// port, found by the Wi-Fi printer scan.
class DesktopClient : public PhotoService {
 public:
  std::optional<std::string> unavailable() override {
    if (AvahiPeer::running()) return std::nullopt;
    if (AvahiPeer::notInstalled()) return "avahi is not installed";
    ADD_FAILURE() << "avahi did not start: " << AvahiPeer::error();
    return "avahi did not start";
  }
  std::string target() override { return client_.address(); }
  void reachThrough(const SlowLink& link) override {
    client_.setPatience(60s);
    announcement_ =
        AvahiPeer::publish("Quillfern_Study", "_quillfern._tcp", link.port(), {"client=Quillfern/win-5012"});
  }
  std::string pick() override {
    return std::string(kConfigure) + "tap \"Wi-Fi printers\"\nawait \"Study Laser\" 60\ntap \"Study Laser\"\nwait 1\n" +
           kBack + kBack;
  }
  std::optional<std::string> received() override {
    const auto pages = client_.pages();
    if (pages.empty()) return std::nullopt;
    return pages.back().body;
  }

 private:
  FakeDesktopClient client_;
  std::vector<std::unique_ptr<ChildProcess>> announcement_;
};

// The cloud print service, its whole address behind the link: the user
// signs in with Google on the stand-in's page, shown by the real web
// engine, and picks the account's printer.
class CloudPrint : public ServiceStandIn {
 public:
  std::optional<std::string> unavailable() override {
    const auto engine = web::Browser::executablePath();
    if (!isExecutable(engine)) return engine.string() + " is not installed";
    if (certificates_.valid()) return std::nullopt;
    ADD_FAILURE() << certificates_.error();
    return "the test authority could not be made";
  }
  std::string target() override { return cloud_->url().substr(std::string("https://").size()); }
  void reachThrough(const SlowLink& link) override {
    cloud_->setPatience(60s);
    const std::string ca = certificates_.caFile().string();
    set("QUORLANE_CLOUD_CA", ca);
    set("QUORLANE_CLOUDPRINT_CA", ca);
    for (const auto& [name, value] : google_->settings()) set(name, value);
    set("QUORLANE_CLOUDPRINT_URL", "https://" + link.address());
  }
  std::string pick() override {
    return std::string(kConfigure) +
           "tap \"Google Cloud Print\"\nwait 1\ntap \"Sign in with Google\"\nawait \"Home Inkjet\" 90\n"
           "tap \"Home Inkjet\"\n" +
           kBack + kBack + "await \"Home Inkjet\" 30\n";
  }
  // About 650 KB of PDF.
  bool writeDocument(const std::filesystem::path& path) override { return writeNoisePdf(path, 1, 1.0, 520, 736); }
  std::filesystem::path documentName() override { return "noise.pdf"; }
  std::optional<std::string> received() override {
    const auto submissions = cloud_->submissions();
    if (submissions.empty()) return std::nullopt;
    return submissions.back().body;
  }
  // The PDF is dated anew by every run: it opens, with its one page.
  void expectWhole(const std::string& got) override {
    const auto start = got.find("%PDF");
    const auto end = got.rfind("%%EOF");
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos && end > start);
    auto document = gfx::PdfDocument::openData(
        std::vector<uint8_t>(got.begin() + static_cast<std::ptrdiff_t>(start),
                             got.begin() + static_cast<std::ptrdiff_t>(end + 5)));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1);
  }

 private:
  TestCertificates certificates_;
  std::unique_ptr<FakeGoogle> google_ = std::make_unique<FakeGoogle>(certificates_);
  std::unique_ptr<FakeCloudPrintService> cloud_ = std::make_unique<FakeCloudPrintService>(certificates_);
};

struct Case {
  const char* name;
  std::function<std::unique_ptr<ServiceStandIn>()> service;
};

class SlowService : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    service = GetParam().service();
    if (auto why = service->unavailable()) GTEST_SKIP() << *why;
  }

  // What a run of the program ended with: the seconds it ran, and the
  // text it awaited, or where its script failed.
  struct Run {
    double seconds;
    std::string told;
  };

  // Opens the page in the program, picks the service's printer (its
  // uploads going through `link`), taps Print and awaits `told` within
  // `limit` seconds, then goes on as `then` says.
  Run print(const SlowLink& link, const std::string& told, int limit, const std::string& then = "") {
    const auto started = std::chrono::steady_clock::now();
    const auto steps = "await \"" + told + "\" " + std::to_string(limit) + "\n" + then;
    const int status = start(link, steps)->wait(std::chrono::seconds(240)).value_or(-1);
    const std::string log = readFile(run_.path() / "quorlane.log");
    EXPECT_EQ(status, 0) << log;
    const auto failed = log.find("script failed");
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
            status == 0 || failed == std::string::npos ? told : log.substr(failed, log.find('\n', failed) - failed)};
  }

  // Opens the page, picks the service's printer, taps Print and goes on
  // with `steps`, leaving the program running.
  std::unique_ptr<ChildProcess> start(const SlowLink& link, const std::string& steps) {
    ScopedEnv documents("QUORLANE_DOCUMENTS", (run_.path() / "Documents").string());
    const auto document = run_.path() / service->documentName();
    EXPECT_TRUE(service->writeDocument(document));
    service->reachThrough(link);
    return startScript(run_, document, "await \"Selected: 1 / 1\" 30\n" + service->pick() + "tap \"Print\"\n" + steps);
  }

  void report(const SlowLink& link, const Run& run) {
    const auto got = service->received();
    const std::string page = got ? std::to_string(got->size()) + " bytes" : std::string("no page");
    std::printf("the link read %zu bytes (held %.1f s), the service got %s; the job ended (%s), the program %.1f s "
                "after launch\n",
                link.taken(), link.heldSeconds(), page.c_str(), run.told.c_str(), run.seconds);
  }

  std::unique_ptr<ServiceStandIn> service;

  TempDir run_{"slow-service"};

 private:
  ScopedEnv quiet_{"QUORLANE_DISCOVERY_QUIET", "1"};
  ScopedEnv secrets_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};  // secrets in memory
};

// The link reads 10 KB a second into a 64 KiB buffer, as a slow receiver
// does: TCP opens its window again only once much of the buffer is free, so
// it acknowledges in bursts up to 13 s apart, within an idle limit of 20 s.
// The upload takes more than three times that limit and longer than the
// whole-request limit, and only the idle limit applies.
TEST_P(SlowService, PageReadSteadilyPastTheLimitsIsPrinted) {
  ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "20");
  ScopedEnv whole("QUORLANE_HTTP_REPLY_SECONDS", "30");
  SlowLink link(service->target(), {.bytesPerSecond = 10'000, .receiveBuffer = 64 * 1024});
  const auto run = print(link, kJobSent, 150);
  report(link, run);
  EXPECT_GT(run.seconds, 60.0) << "the upload took less than three times the idle limit";
  const auto got = service->received();
  ASSERT_TRUE(got) << "the service got no whole page";
  EXPECT_GT(got->size(), 600'000u) << "the page is too small to outlast the limits";
  service->expectWhole(*got);
  if (auto state = service->jobState()) {
    EXPECT_EQ(state, "complete:1") << "the job the service numbered";
  }
}

// The link takes the first 64 KB at once, then reads nothing for 8 s (more
// than twice the idle limit of 3 s) and then reads on at full speed. The
// user is told the job failed while the link is still, and the connection
// is reset: the service gets no more than the link read and held, never the
// whole page, and a job the service has numbered is withdrawn.
TEST_P(SlowService, PageStalledPastTheIdleLimitNeverReachesTheService) {
  ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "3");
  constexpr size_t kPauseAfter = 64 * 1024;
  constexpr int kReceiveBuffer = 16 * 1024;
  SlowLink link(service->target(), {.bytesPerSecond = 1'000'000,
                                    .receiveBuffer = kReceiveBuffer,
                                    .pauseAfter = kPauseAfter,
                                    .pause = 8s});
  const auto run = print(link, "The request timed out.", 60, "expect-no \"" + std::string(kJobSent) + "\"\n");
  EXPECT_FALSE(link.readOn()) << "the user was told only once the link read on";
  // Whatever the link still holds reaches the service once it reads on.
  EXPECT_TRUE(waitFor([&] { return link.carrying() == 0; }, 30s)) << "the link still carries the page";
  report(link, run);
  EXPECT_FALSE(service->received().has_value()) << "the service got the page of a failed job";
  // What it read before the pause (one read may pass it by what its buffer
  // held) and what its buffer held then, the kernel doubling a buffer for
  // its bookkeeping: nothing the program still had queued.
  EXPECT_LE(link.taken(), kPauseAfter + 2 * 2 * kReceiveBuffer) << "the link read on what the program had queued";
  if (auto state = service->jobState()) {
    EXPECT_EQ(state, "cancelled") << "the job the service numbered is withdrawn";
  }
}

// The link takes the page at once and holds what passes 100 KB, as a
// service busy with earlier work keeps the end of a page in its buffers:
// it has the whole page and is silent for more than twice the idle limit
// of 3 s. Its silence fails nothing: the link reads on after 10 s, and the
// job ends taken, with the page whole.
TEST_P(SlowService, PageHeldWholePastTheIdleLimitIsPrinted) {
  ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "3");
  SlowLink link(service->target(), {.bytesPerSecond = 10'000'000, .holdAfter = 100'000, .hold = 10s});
  const auto run = print(link, kJobSent, 90);
  report(link, run);
  EXPECT_GE(link.heldSeconds(), 9.5) << "the service was silent for less than its hold";
  const auto got = service->received();
  ASSERT_TRUE(got) << "the service got no whole page";
  service->expectWhole(*got);
  if (auto state = service->jobState()) {
    EXPECT_EQ(state, "complete:1") << "the job the service numbered";
  }
}

// The same service never answers; 8 s into its silence, more than twice
// the idle limit, it is gone (its connection reset, as by a restart). No
// failure is told while it is silent, and once it is gone the user reads
// that it took the whole page and did not confirm it.
TEST_P(SlowService, PageHeldWholeByAServiceThatGoesIsToldUnconfirmed) {
  ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "3");
  SlowLink link(service->target(),
                {.bytesPerSecond = 10'000'000, .holdAfter = 100'000, .hold = 600s, .goneAfter = 8s});
  const auto run = print(link, kUnconfirmed, 90, "expect-no \"" + std::string(kJobSent) + "\"\n");
  report(link, run);
  EXPECT_TRUE(link.gone()) << "told before the service went";
  EXPECT_GE(link.heldSeconds(), 7.5) << "the service went before twice the idle limit";
  EXPECT_FALSE(service->received().has_value()) << "the service got the page";
}

// The program dies (kill -9) while the link reads the page at 20 KB a
// second into a 64 KiB buffer: the upload's connection ends in a reset, not
// in the normal end the kernel gives the socket of a program that died, and
// the service gets no more than the link held, never the page.
TEST_P(SlowService, PageOfAProgramKilledMidUploadNeverReachesTheService) {
  constexpr int kReceiveBuffer = 64 * 1024;
  constexpr size_t kRate = 20'000;  // bytes a second the link reads
  SlowLink link(service->target(), {.bytesPerSecond = kRate, .receiveBuffer = kReceiveBuffer});
  auto app = start(link, "await \"" + std::string(kJobSent) + "\" 200\n");
  ASSERT_TRUE(waitFor([&] { return link.taken() >= 100'000; }, 120s)) << readFile(run_.path() / "quorlane.log");
  const size_t readBefore = link.taken();
  const auto killed = std::chrono::steady_clock::now();
  app->signal(SIGKILL);
  EXPECT_EQ(app->wait(std::chrono::seconds(10)), 128 + SIGKILL);
  // The link reads on at its pace until the program is gone with its
  // sockets, which takes a while on a busy machine.
  const double dying = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  EXPECT_TRUE(waitFor([&] { return link.carrying() == 0; }, 60s)) << "the link still carries the page";
  std::printf("killed once the link had read %zu bytes, gone %.2f s later; it read %zu in all, the service got %s\n",
              readBefore, dying, link.taken(), service->received() ? "the page" : "no page");
  EXPECT_FALSE(service->received().has_value()) << "the service got the page of a program that died";
  // One read of the link may be under way as the program dies; the kernel
  // doubles a buffer for its bookkeeping.
  EXPECT_LE(link.taken(), readBefore + 2 * kReceiveBuffer + size_t(kRate * dying) + kRate / 10)
      << "the link read on what the program had queued";
}

INSTANTIATE_TEST_SUITE_P(
    EachService, SlowService,
    ::testing::Values(Case{"OnlineService", [] { return std::make_unique<OnlineService>(); }},
                      Case{"DesktopPrintClient", [] { return std::make_unique<DesktopClient>(); }},
                      Case{"CloudPrintService", [] { return std::make_unique<CloudPrint>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorlane::test
