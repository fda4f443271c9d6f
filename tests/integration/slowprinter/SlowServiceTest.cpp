// A page upload to an online printer that takes several times the idle limit
// ends printed: the online printing service, a desktop print client and the
// cloud print service each stand behind a link that reads 8 KB a second into
// a 16 KiB buffer, the idle limit is shortened to 10 s, and the job's sender,
// started as the print manager starts it, uploads one page of noise of about
// 270 KB. The service gets the page whole and the job ends without an error.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "connectivity/online/OnlineWorld.h"
#include "connectivity/senders/GoogleJobSender.h"
#include "connectivity/senders/InetJobSender.h"
#include "connectivity/senders/PtpJobSender.h"
#include "integration/support/SlowLink.h"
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

// The pages of about 270 KB: a JPEG and a PDF of noise.
const gfx::Image& photoPage() {
  static const auto* page = new gfx::Image(noisePage(540));
  return *page;
}
const gfx::Image& documentPage() {
  static const auto* page = new gfx::Image(noisePage(300));
  return *page;
}

class SlowService : public OnlineWorld {
 protected:
  // Starts `sender` on `page` and waits for the job's end; the seconds it
  // took.
  double print(JobSender& sender, const gfx::Image& page) {
    manager_->documentPages = {page};
    const auto started = std::chrono::steady_clock::now();
    startJob(sender, 1);
    EXPECT_TRUE(manager_->waitForEnd(120s)) << "the job did not end";
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }

  // How the job ended: what the link read, what the service got and when.
  void report(const SlowLink& link, size_t got, double seconds) {
    std::printf("the link read %zu bytes, the service got %zu; the job ended (%s) %.1f s after it started\n",
                link.taken(), got, manager_->failure.value_or("printed").c_str(), seconds);
    EXPECT_EQ(manager_->failure, std::nullopt);
    EXPECT_GT(seconds, 30.0) << "the upload took less than three times the idle limit";
  }

  ScopedEnv idle_{"QUORLANE_HTTP_IDLE_SECONDS", "10"};
  const SlowReading reading{.bytesPerSecond = 8'000, .receiveBuffer = 16 * 1024};
};

TEST_F(SlowService, OnlineServiceGetsTheWholePage) {
  scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
  SlowLink link(fakeService().address(), reading);
  fakeService().advertiseUploadsAt(link.address());
  selectServicePrinter("pub-1", false);
  auto sender = std::make_shared<InetJobSender>(provider_);
  sender->setEncryptIfPossible(false);
  const double seconds = print(*sender, photoPage());
  const auto pages = fakeService().pages();
  report(link, pages.empty() ? 0 : pages[0].received.size(), seconds);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].received == gfx::JpegCodec::encode(photoPage(), InetJobSender::kJpegQuality));
  EXPECT_EQ(fakeService().jobs()[*sender->jobId()], "complete:1");
}

TEST_F(SlowService, DesktopPrintClientGetsTheWholePage) {
  const size_t before = fakeDesktopClient().pages().size();
  fakeDesktopClient().setPostStatus(200);
  fakeDesktopClient().setBareJobReply(false);
  SlowLink link(fakeDesktopClient().address(), reading);
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeDesktopClient);
  printer->setPublicId(std::string("desk-1"));
  printer->setAddress(link.address());
  printer->setOnline(true);
  scope_.get().printerList->addPrinter(printer);
  scope_.get().printerList->setSelectedPrinter(printer);
  auto sender = std::make_shared<PtpJobSender>(provider_, scope_.get().printerList);
  const double seconds = print(*sender, photoPage());
  const auto pages = fakeDesktopClient().pages();
  report(link, pages.size() > before ? pages.back().body.size() : 0, seconds);
  ASSERT_EQ(pages.size(), before + 1);
  const auto& got = pages.back().body;
  const auto jpeg = gfx::JpegCodec::encode(photoPage(), InetJobSender::kJpegQuality);
  EXPECT_TRUE(got == std::string(jpeg.begin(), jpeg.end()));
}

// The job is one PDF of its pages, made anew (and dated) by every run: the
// document the service got is whole when it opens with the page at its size.
TEST_F(SlowService, CloudPrintServiceGetsTheWholeDocument) {
  ASSERT_TRUE(certificates().valid()) << certificates().error();
  ScopedEnv tokenUrl(kits::GoogleSignIn::kTokenUrlVariable, cloud().tokenUrl());
  ScopedEnv caFile(kits::GoogleSignIn::kCaFileVariable, certificates().caFile().string());
  cloud().setRefuseSubmissions(false);
  auto& google = kits::GoogleSignIn::sharedInstance();
  google.signOut();
  ASSERT_TRUE(security::PasswordStore::shared().setPassword(FakeCloudPrintService::kRefreshToken,
                                                            kits::GoogleSignIn::kPasswordService, google.clientId()));
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeGoogle);
  printer->setPublicId(std::string("gp-1"));
  printer->setOnline(true);
  scope_.get().printerList->addPrinter(printer);
  scope_.get().printerList->setSelectedPrinter(printer);
  const size_t before = cloud().submissions().size();
  const std::string service = cloud().url();  // https://HOST:PORT
  SlowLink link(service.substr(8), reading);
  auto sender = std::make_shared<GoogleJobSender>(
      std::make_shared<GoogleCloudPrinterProvider>("https://" + link.address(), certificates().caFile()),
      scope_.get().printerList, scope_.get().settings);
  const double seconds = print(*sender, documentPage());
  const auto submissions = cloud().submissions();
  report(link, submissions.size() > before ? submissions.back().body.size() : 0, seconds);
  ASSERT_EQ(submissions.size(), before + 1);
  const std::string body = submissions.back().body;
  const auto start = body.find("%PDF");
  const auto end = body.rfind("%%EOF");
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos && end > start);
  auto document = gfx::PdfDocument::openData(std::vector<uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(start),
                                                                  body.begin() + static_cast<std::ptrdiff_t>(end + 5)));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->pageCount(), 1);
}

}  // namespace
}  // namespace quorlane::test
