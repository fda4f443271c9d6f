/*
 * Tests InetJobSender uploading a job to the OnlineWorld service, and the AESEncryption page
 * framing it uses. start() selects a service printer, creates a sender on the shared provider and
 * starts a job of the given page count; the manager renders each page at 40 by 30. An encrypted
 * job runs PrePostJob2, MakeKey, one upload per page and then UpdateJob. Failures and stops must
 * end the job once, upload at most one page and withdraw a numbered job. Further tests check the
 * job description built from the printer profile and the chunked encryption with its padded key.
 */
#include "connectivity/senders/InetJobSender.h"

#include <gtest/gtest.h>

#include "connectivity/online/AESEncryption.h"
#include "connectivity/online/OnlineWorld.h"
#include "platform/security/AesCipher.h"
#include "support/TempDir.h"

namespace quorlane::test {
namespace {

using namespace std::chrono_literals;

class InetJobSenderTest : public OnlineWorld {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    // A stored token lets jobs be created without logging in first.
    scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
    manager_->width = 40;
    manager_->height = 30;
  }

  std::shared_ptr<InetJobSender> start(int64_t pages, bool encrypt) {
    selectServicePrinter("pub-1", encrypt);
    // The sender shares provider_, so provider_->liveRequestCount also covers the sender's
    // requests.
    auto sender = std::make_shared<InetJobSender>(provider_);
    sender->setEncryptIfPossible(encrypt);
    test::startJob(*sender, pages);
    return sender;
  }

  std::vector<std::string> actions() { return fakeService().actions(); }
};

TEST_F(InetJobSenderTest, EncryptedJobUploadsDecryptablePagesAndCompletes) {
  // With no paper chosen the pages are the locale's paper, and the job names it.
  test::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  auto sender = start(2, true);
  ASSERT_TRUE(manager_->waitForEnd());
  // settle() runs after the end so the checks also see anything sent after the job ended.
  settle();
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->failure, std::nullopt);
  // The key is requested after the job is created and before any page; UpdateJob follows the last
  // page.
  EXPECT_EQ(actions(), (std::vector<std::string>{"PrePostJob2", "MakeKey", "upload", "upload", "UpdateJob"}));
  auto pages = fakeService().pages();
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(pages[i].encrypted);
    EXPECT_TRUE(pages[i].jpeg) << "page " << i + 1 << " decrypts to a JPEG";
    // Each upload's header is the page number over the page count: 1/2, then 2/2.
    EXPECT_EQ(pages[i].pageHeader, std::to_string(i + 1) + "/2");
    EXPECT_EQ(pages[i].token, FakeOnlineService::kToken);
    EXPECT_EQ(pages[i].jobId, *sender->jobId());
  }
  // The service records the job as complete with two pages.
  EXPECT_EQ(fakeService().jobs()[*sender->jobId()], "complete:2");
  auto job = fakeService().lastData("PrePostJob2")->getChild("job");
  EXPECT_EQ(job->childText("encrypt-method"), "AES0");
  EXPECT_EQ(job->childText("printer"), "pub-1");
  EXPECT_EQ(job->childText("paper-format"), "1");
  EXPECT_EQ(job->getChild("copies"), nullptr);
}

TEST_F(InetJobSenderTest, PlainJobUploadsJpegsEvenWithAKey) {
  start(1, false);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, std::nullopt);
  auto pages = fakeService().pages();
  ASSERT_EQ(pages.size(), 1u);
  // With encryption off the page is sent plain, even though the service could give a key, and the
  // job names no encrypt method.
  EXPECT_FALSE(pages[0].encrypted);
  EXPECT_TRUE(pages[0].jpeg);
  EXPECT_EQ(fakeService().lastData("PrePostJob2")->getChild("job")->getChild("encrypt-method"), nullptr);
}

// Whatever goes wrong, the job ends once, with a text, and no page follows
// the failure; a job the service has numbered is withdrawn, as a Cancel
// withdraws it.
TEST_F(InetJobSenderTest, FailuresEndTheJobOnce) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool encrypt;
    std::string failure;  // empty: any text
    // An empty jobState means the job never got an id, so its state is not checked.
    std::string jobState;
  } cases[] = {
      {"no key for an encrypted job", [] { fakeService().setGiveFileKey(false); }, true,
       "The service gave no key to encrypt the pages", "cancelled"},
      {"upload refused", [] { fakeService().setUploadStatus(500); }, false, "The page was refused (HTTP status 500)",
       "cancelled"},
      {"upload dropped", [] { fakeService().hangUp("upload"); }, false, "", "cancelled"},
      {"job creation refused", [] { fakeService().refuse("PrePostJob2", "Printer is offline"); }, false,
       "Printer is offline", ""},
      {"key reply unreadable", [] { fakeService().malform("MakeKey"); }, false, "Invalid response from service",
       "cancelled"},
      {"missing page image", [this] { manager_->missingPages = {2}; }, false, "No image", "cancelled"},
      {"withdrawal refused too", [] {
         // Both the upload and the withdrawal fail: the reported failure is the upload's, and the
         // job stays open.
         fakeService().setUploadStatus(500);
         fakeService().refuse("UpdateJob", "Job is locked");
       }, false, "The page was refused (HTTP status 500)", "open"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Service and manager are reset for each case so that counts and failures belong to that case
    // alone.
    fakeService().reset();
    manager_->ends = 0;
    manager_->failure.reset();
    manager_->missingPages.clear();
    c.arrange();
    auto sender = start(3, c.encrypt);
    ASSERT_TRUE(manager_->waitForEnd());
    settle();
    EXPECT_EQ(manager_->ends, 1);
    ASSERT_TRUE(manager_->failure);
    if (c.failure.empty()) {
      EXPECT_FALSE(manager_->failure->empty());
    } else {
      EXPECT_EQ(*manager_->failure, c.failure);
    }
    // Three pages are requested; a failure on the first or second page must stop any further
    // upload.
    EXPECT_LE(fakeService().pages().size(), 1u);
    if (!c.jobState.empty()) {
      EXPECT_EQ(fakeService().jobs()[*sender->jobId()], c.jobState);
    }
  }
}

TEST_F(InetJobSenderTest, StopBeforeTheJobIdEndsAtOnce) {
  auto sender = start(2, false);
  sender->stop();
  // A stop before the job has an id ends it synchronously: ends is already 1 before the loop runs.
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->failure, "Stopped");
  settle();
  EXPECT_EQ(manager_->ends, 1);
  // The job-creation request may or may not have reached the service; nothing followed it.
  for (auto& action : fakeService().actions()) EXPECT_EQ(action, "PrePostJob2");
  // No request is left live after the stop.
  EXPECT_EQ(provider_->liveRequestCount(), 0u);
}

TEST_F(InetJobSenderTest, StopDuringThePagesCancelsTheJobAndUploadsNothingMore) {
  std::shared_ptr<InetJobSender> sender;
  manager_->onRequest = [&](const TestPrintManager::Request& request) {
    // Stopping when page 2 is requested leaves page 1 as the only upload.
    if (std::get<0>(request) == 2) sender->stop();
  };
  sender = start(3, false);
  ASSERT_TRUE(manager_->waitForEnd());
  settle();
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->failure, "Stopped");
  EXPECT_EQ(fakeService().pages().size(), 1u);
  EXPECT_EQ(fakeService().jobs()[*sender->jobId()], "cancelled");
  // The cancelling UpdateJob carries no pages attribute.
  EXPECT_EQ(fakeService().lastData("UpdateJob")->getChild("job")->getAttribute("pages"), std::nullopt);
}

TEST_F(InetJobSenderTest, JobDescriptionFollowsTheProfile) {
  auto printer = selectServicePrinter("pub-9", false);
  auto profile = printer->profile();
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId(std::string("7"));
  paper->setCustom(true);
  profile->setPaper(paper);
  profile->setCustomWidth(1000);
  profile->setCustomHeight(1500);
  profile->setLandscape(true);
  profile->setCopies(2);
  profile->setColor(1);
  // true asks for encryption, which adds encrypt-method AES0 as the last child.
  auto data = InetProvider::createJobData(printer, true);
  std::vector<std::string> names;
  for (auto& child : data->getChild("job")->children()) names.push_back(child->name() + "=" + child->innerText());
  // Children in this exact order; landscape is sent as orientation 2, and the custom size as width
  // and height.
  EXPECT_EQ(names, (std::vector<std::string>{"printer=pub-9", "transport=jpg", "document=Document from mobile device",
                                             "paper-format=7", "width=1000", "height=1500", "paper-orientation=2",
                                             "copies=2", "color=1", "encrypt-method=AES0"}));
  EXPECT_EQ(data->childText("token"), FakeOnlineService::kToken);
  // With the third argument false, the token element is empty.
  EXPECT_EQ(InetProvider::createJobData(printer, false, false)->childText("token"), "");
  // A null printer yields no job data.
  EXPECT_EQ(InetProvider::createJobData(nullptr, false), nullptr);
}

TEST(AESEncryptionTest, PagesAreFramedChunkByChunk) {
  const std::string key = FakeOnlineService::kFileKey;
  struct Case {
    size_t size;
    uint8_t lastByte;
  } cases[] = {{100, 12}, {16384, 16}, {20000, 16}, {0, 16}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes plain(c.size);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
    auto page = AESEncryption::encryptDataHX(plain, key);
    ASSERT_TRUE(page);
    // One leading zero byte, the cipher stream, zero filler, then one final byte: size + 18 in
    // all, so 118 for 100 bytes.
    ASSERT_EQ(page->size(), c.size + 18);
    EXPECT_EQ(page->front(), 0);
    EXPECT_EQ(page->back(), c.lastByte);
    // Zero bytes between the cipher stream and the last byte.
    size_t streamEnd = 1 + c.size + 16 - c.size % 16;
    for (size_t i = streamEnd; i < c.size + 17; ++i) EXPECT_EQ((*page)[i], 0) << i;
    if (c.size == 0) continue;  // no chunk at all
    // The first chunk is AES-256-CBC of its bytes under the key and the fixed IV.
    size_t first = std::min(c.size, AESEncryption::kChunkSize);
    auto expected = security::AesCipher::encrypt256Cbc(*AESEncryption::pageKey(key), AESEncryption::pageIv(),
                                                       std::span(plain).first(first));
    ASSERT_TRUE(expected);
    // With more than one chunk, only the first chunk's bytes are compared; a single chunk is
    // compared with its whole ciphertext, padding included.
    size_t compared = c.size > first ? first : expected->size();
    EXPECT_TRUE(std::equal(expected->begin(), expected->begin() + static_cast<std::ptrdiff_t>(compared),
                           page->begin() + 1));
  }
  // A key that is not base64 yields no page.
  EXPECT_EQ(AESEncryption::encryptDataHX(Bytes(10), "not base64 !"), std::nullopt);
}

TEST(AESEncryptionTest, ShortKeysArePaddedWithCC) {
  auto key = AESEncryption::pageKey("AQI=");  // bytes 1, 2
  ASSERT_TRUE(key);
  EXPECT_EQ((*key)[0], 1);
  EXPECT_EQ((*key)[1], 2);
  // Every key byte after the decoded ones, up to index 31, is 0xCC.
  EXPECT_EQ((*key)[2], 0xCC);
  EXPECT_EQ((*key)[31], 0xCC);
}

}  // namespace
}  // namespace quorlane::test
