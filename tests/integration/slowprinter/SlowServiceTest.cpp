// How a page upload to an online printer ends when the receiver reads
// slowly: the online printing service, a desktop print client and the cloud
// print service each stand behind a slow link, and the job's sender, started
// as the print manager starts it, uploads one page of noise of about 650 KB.
// A link that reads steadily for longer than the whole-request limit gets the
// page whole and the job ends printed; a link that stops reading for more
// than twice the idle limit fails the job, and the service never gets the
// page, not even once the link reads on.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "connectivity/online/OnlineWorld.h"
#include "connectivity/senders/GoogleJobSender.h"
#include "connectivity/senders/InetJobSender.h"
#include "connectivity/senders/PtpJobSender.h"
#include "integration/support/SlowLink.h"
#include "integration/support/WallClockWait.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/security/PasswordStore.h"
#include "support/TempDir.h"

namespace quorlane::test {
namespace {

using namespace std::chrono_literals;

// A page of noise, `side` pixels square: neither JPEG nor deflate makes it
// much smaller.
gfx::Image noisePage(int side) {
  auto image = gfx::Image::create(side, side);
  uint32_t state = 12345;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.mutableData() + y * image.stride());
    for (int x = 0; x < image.width(); ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = 0xFF000000u | (state >> 8);
    }
  }
  image.markDirty();
  return image;
}

// The pages of about 650 KB: a JPEG and a PDF of noise.
const gfx::Image& photoPage() {
  static const auto* page = new gfx::Image(noisePage(850));
  return *page;
}
const gfx::Image& documentPage() {
  static const auto* page = new gfx::Image(noisePage(470));
  return *page;
}

enum class Service { Online, DesktopClient, CloudPrint };

std::string serviceName(const ::testing::TestParamInfo<Service>& info) {
  switch (info.param) {
    case Service::Online:
      return "OnlineService";
    case Service::DesktopClient:
      return "DesktopPrintClient";
    case Service::CloudPrint:
      return "CloudPrintService";
  }
  return "";
}

class SlowService : public OnlineWorld, public ::testing::WithParamInterface<Service> {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    // A service waits for the rest of a page longer than any link here
    // pauses, as a real one does.
    setPatience(60s);
  }
  void TearDown() override { setPatience(kServerPatience); }

  static void setPatience(std::chrono::milliseconds wait) {
    fakeService().setPatience(wait);
    fakeDesktopClient().setPatience(wait);
    cloud().setPatience(wait);
  }

  // The job's sender on the service of the test, its uploads going through
  // `link`.
  std::shared_ptr<JobSender> senderThrough(const SlowLink& link) {
    desktopPagesBefore_ = fakeDesktopClient().pages().size();
    submissionsBefore_ = cloud().submissions().size();
    switch (GetParam()) {
      case Service::Online: {
        scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
        fakeService().advertiseUploadsAt(link.address());
        selectServicePrinter("pub-1", false);
        onlineSender_ = std::make_shared<InetJobSender>(provider_);
        onlineSender_->setEncryptIfPossible(false);
        return onlineSender_;
      }
      case Service::DesktopClient: {
        fakeDesktopClient().setPostStatus(200);
        fakeDesktopClient().setBareJobReply(false);
        auto printer = std::make_shared<HXPrinter>();
        printer->setType(HXPrinter::kTypeDesktopClient);
        printer->setPublicId(std::string("desk-1"));
        printer->setAddress(link.address());
        printer->setOnline(true);
        select(printer);
        return std::make_shared<PtpJobSender>(provider_, scope_.get().printerList);
      }
      case Service::CloudPrint: {
        EXPECT_TRUE(certificates().valid()) << certificates().error();
        cloud().setRefuseSubmissions(false);
        auto& google = kits::GoogleSignIn::sharedInstance();
        google.signOut();
        EXPECT_TRUE(security::PasswordStore::shared().setPassword(
            FakeCloudPrintService::kRefreshToken, kits::GoogleSignIn::kPasswordService, google.clientId()));
        auto printer = std::make_shared<HXPrinter>();
        printer->setType(HXPrinter::kTypeGoogle);
        printer->setPublicId(std::string("gp-1"));
        printer->setOnline(true);
        select(printer);
        return std::make_shared<GoogleJobSender>(
            std::make_shared<GoogleCloudPrinterProvider>("https://" + link.address(), certificates().caFile()),
            scope_.get().printerList, scope_.get().settings);
      }
    }
    return nullptr;
  }

  // The address the service takes uploads at, for the link to pass them on.
  static std::string serviceAddress() {
    switch (GetParam()) {
      case Service::Online:
        return fakeService().address();
      case Service::DesktopClient:
        return fakeDesktopClient().address();
      case Service::CloudPrint:
        return cloud().url().substr(std::string("https://").size());
    }
    return "";
  }

  // Starts the job of one page and waits for its end; the seconds it took.
  double print(JobSender& sender) {
    manager_->documentPages = {GetParam() == Service::CloudPrint ? documentPage() : photoPage()};
    const auto started = std::chrono::steady_clock::now();
    startJob(sender, 1);
    EXPECT_TRUE(manager_->waitForEnd(120s)) << "the job did not end";
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }

  // What the service got of the job's page (for cloud print, of the job's
  // request), if it got it whole.
  std::optional<std::string> received() const {
    switch (GetParam()) {
      case Service::Online: {
        const auto pages = fakeService().pages();
        if (pages.empty()) return std::nullopt;
        return std::string(pages[0].received.begin(), pages[0].received.end());
      }
      case Service::DesktopClient: {
        const auto pages = fakeDesktopClient().pages();
        if (pages.size() <= desktopPagesBefore_) return std::nullopt;
        return pages.back().body;
      }
      case Service::CloudPrint: {
        const auto submissions = cloud().submissions();
        if (submissions.size() <= submissionsBefore_) return std::nullopt;
        return submissions.back().body;
      }
    }
    return std::nullopt;
  }

  // The page is what a fast run delivers: the same JPEG, or for cloud print
  // (whose PDF is dated anew by every run) a document that opens with its
  // one page.
  static void expectWhole(const std::string& got) {
    if (GetParam() != Service::CloudPrint) {
      const auto jpeg = gfx::JpegCodec::encode(photoPage(), InetJobSender::kJpegQuality);
      EXPECT_TRUE(got == std::string(jpeg.begin(), jpeg.end())) << "the page differs from a fast run's";
      return;
    }
    const auto start = got.find("%PDF");
    const auto end = got.rfind("%%EOF");
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos && end > start);
    auto document = gfx::PdfDocument::openData(
        std::vector<uint8_t>(got.begin() + static_cast<std::ptrdiff_t>(start),
                             got.begin() + static_cast<std::ptrdiff_t>(end + 5)));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1);
  }

  void report(const SlowLink& link, double seconds) const {
    const auto got = received();
    const std::string page = got ? std::to_string(got->size()) + " bytes" : std::string("no page");
    std::printf("the link read %zu bytes, the service got %s; the job ended (%s) %.1f s after it started\n",
                link.taken(), page.c_str(), manager_->failure.value_or("printed").c_str(), seconds);
  }

  static constexpr std::chrono::milliseconds kServerPatience{5000};
  std::shared_ptr<InetJobSender> onlineSender_;

 private:
  void select(const std::shared_ptr<HXPrinter>& printer) {
    scope_.get().printerList->addPrinter(printer);
    scope_.get().printerList->setSelectedPrinter(printer);
  }

  ScopedEnv tokenUrl_{kits::GoogleSignIn::kTokenUrlVariable, cloud().tokenUrl()};
  ScopedEnv caFile_{kits::GoogleSignIn::kCaFileVariable, certificates().caFile().string()};
  size_t desktopPagesBefore_ = 0;
  size_t submissionsBefore_ = 0;
};

// The link reads 10 KB a second into a 64 KiB buffer, as a slow receiver
// does: TCP opens its window again only once much of the buffer is free, so
// it acknowledges in bursts up to 13 s apart, within an idle limit of 20 s.
// The upload takes more than three times that limit and longer than the
// whole-request limit, and only the idle limit applies.
TEST_P(SlowService, PageReadSteadilyPastTheLimitsIsPrinted) {
  ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "20");
  ScopedEnv whole("QUORLANE_HTTP_REPLY_SECONDS", "30");
  SlowLink link(serviceAddress(), {.bytesPerSecond = 10'000, .receiveBuffer = 64 * 1024});
  auto sender = senderThrough(link);
  const double seconds = print(*sender);
  report(link, seconds);
  EXPECT_EQ(manager_->failure, std::nullopt);
  EXPECT_GT(seconds, 60.0) << "the upload took less than three times the idle limit";
  const auto got = received();
  ASSERT_TRUE(got) << "the service got no whole page";
  expectWhole(*got);
  if (GetParam() == Service::Online) {
    EXPECT_EQ(fakeService().jobs()[onlineSender_->jobId().value_or("")], "complete:1");
  }
}

// The link takes the first 64 KB at once, then reads nothing for 8 s (more
// than twice the idle limit of 3 s) and then reads on at full speed. The
// job fails while the link is still, and the connection is reset: the
// service gets no more than the link read and held, never the whole page,
// and a job the service has numbered is withdrawn.
TEST_P(SlowService, PageStalledPastTheIdleLimitNeverReachesTheService) {
  ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "3");
  SlowLink link(serviceAddress(), {.bytesPerSecond = 1'000'000,
                                   .receiveBuffer = 16 * 1024,
                                   .pauseAfter = 64 * 1024,
                                   .pause = 8s});
  auto sender = senderThrough(link);
  const double seconds = print(*sender);
  EXPECT_EQ(manager_->failure, "The request timed out.");
  EXPECT_LT(seconds, 8.0) << "the job was told its end only once the link read on";
  // Whatever the link still holds reaches the service once it reads on.
  EXPECT_TRUE(waitFor([&] { return link.carrying() == 0; }, 30s)) << "the link still carries the page";
  report(link, seconds);
  EXPECT_FALSE(received().has_value()) << "the service got the page of a failed job";
  if (GetParam() == Service::Online) {
    EXPECT_EQ(fakeService().jobs()[onlineSender_->jobId().value_or("")], "cancelled");
  }
}

INSTANTIATE_TEST_SUITE_P(EachService, SlowService,
                         ::testing::Values(Service::Online, Service::DesktopClient, Service::CloudPrint), serviceName);

}  // namespace
}  // namespace quorlane::test
