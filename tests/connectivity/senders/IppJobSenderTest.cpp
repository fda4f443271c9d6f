#include "connectivity/senders/IppJobSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

#include "integration/support/LoopbackServer.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/foundation/http/HttpRequest.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using Bytes = std::vector<uint8_t>;

TEST(IppJobSenderTest, OnlyAnAcceptedJobCountsAsSuccess) {
  const Bytes ok{0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03};
  const Bytes refused{0x01, 0x01, 0x04, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x01, 0x41, 0x00, 0x0E, 's', 't', 'a', 't',
                      'u',  's',  '-',  'm',  'e',  's',  's',  'a',  'g',  'e',  0x00, 0x04, 'N', 'o', 'p', 'e', 0x03};
  struct Case {
    long http;
    Bytes body;
    std::optional<std::string> refusal;
  } cases[] = {
      {200, ok, std::nullopt},
      {200, refused, "The printer refused the job: Nope (IPP status 0x040B)"},
      {200, {0x01, 0x01, 0x05, 0x07, 0, 0, 0, 1, 0x03}, "The printer refused the job (IPP status 0x0507)"},
      {200, {0x01, 0x01}, "The printer's answer is no IPP response"},
      {404, ok, "The printer answered with HTTP status 404"},
      {100, {}, "The printer answered with HTTP status 100"},
      {200, {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03}, "The printer's answer belongs to another request"},
      {200, {0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x03}, "The printer's answer belongs to another request"},
  };
  for (auto& c : cases) EXPECT_EQ(IPPConnection::refusalOf(c.http, c.body, 1), c.refusal) << c.http;

  // What the printer says reaches the screen and the log without its controls.
  Bytes hostile{0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x41, 0x00, 0x0E};
  for (char c : std::string("status-message")) hostile.push_back(static_cast<uint8_t>(c));
  const std::string message = "\x1B[2J\x1B]0;pwned\x07Paper jam\r\nnext line" + std::string(400, '!');
  hostile.push_back(static_cast<uint8_t>(message.size() >> 8));
  hostile.push_back(static_cast<uint8_t>(message.size()));
  hostile.insert(hostile.end(), message.begin(), message.end());
  hostile.push_back(0x03);
  auto refusal = IPPConnection::refusalOf(200, hostile, 1);
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->starts_with("The printer refused the job: [2J]0;pwnedPaper jam  next line!!!")) << *refusal;
  EXPECT_EQ(refusal->find_first_of("\x1B\x07\r\n"), std::string::npos);
  EXPECT_LT(refusal->size(), 320u) << "a long message is cut";
}

// A printer that takes every connection and never answers; it holds them
// open until the test ends, however slowly the test runs.
struct SilentPrinter {
  LoopbackServer server;
  std::atomic<bool> done{false};
  std::atomic<int> connections{0};
  std::future<void> peer = std::async(std::launch::async, [this] {
    std::vector<test::Peer> held;
    while (!done) {
      auto p = server.accept(100ms);
      if (!p.valid()) continue;
      held.push_back(std::move(p));
      ++connections;
    }
  });
  ~SilentPrinter() {
    done = true;
    server.stopAccepting();
  }
};

// Lets the question on the formats the printer takes go unanswered until
// its own time-out (on the virtual clock), after which the job goes ahead.
void outwaitTheFormatsQuestion(SilentPrinter& printer) {
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return printer.connections >= 1; }, 10s));
  RunLoop::main().advanceClock(11s);
}


// A printer that reads each whole request (chunked or of a stated length)
// and answers what `reply` makes of the operation and request id it found;
// it notes the operation of every request.
constexpr int kGetPrinterAttributes = 0x0B;
constexpr int kPrintJob = 0x02;

struct AnsweringPrinter {
  LoopbackServer server;
  std::function<std::string(int operation, int32_t requestId)> reply;
  std::mutex mutex;
  std::vector<int> operations;
  std::future<void> peer;

  explicit AnsweringPrinter(std::function<std::string(int, int32_t)> answer) : reply(std::move(answer)) {
    peer = std::async(std::launch::async, [this] {
      for (;;) {
        auto p = server.accept();
        if (!p.valid()) return;
        std::string request;
        auto complete = [&] {
          auto head = request.find("\r\n\r\n");
          if (head == std::string::npos) return false;
          auto length = request.find("Content-Length: ");
          if (length != std::string::npos && length < head) {
            return request.size() >= head + 4 + std::stoul(request.substr(length + 16));
          }
          return request.find("\r\n0\r\n\r\n") != std::string::npos;
        };
        while (!complete()) {
          auto part = p.receive();
          if (part.empty()) return;
          request.append(part.begin(), part.end());
        }
        // The head, for a chunked body the first chunk's size line, then the IPP header.
        auto body = request.find("\r\n\r\n") + 4;
        if (request.find("Content-Length: ") == std::string::npos) body = request.find("\r\n", body) + 2;
        auto byte = [&](size_t at) { return static_cast<uint8_t>(request[body + at]); };
        const int operation = byte(2) << 8 | byte(3);
        {
          std::lock_guard lock(mutex);
          operations.push_back(operation);
        }
        p.send(reply(operation, int32_t(byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7))));
      }
    });
  }
  ~AnsweringPrinter() { server.stopAccepting(); }
  std::vector<int> asked() {
    std::lock_guard lock(mutex);
    return operations;
  }
};

constexpr int kCancelJob = 0x08;

// An answer with `status`, naming the job `jobId` when it is not 0.
std::string ippReply(int32_t requestId, size_t padding = 0, uint16_t status = 0, int32_t jobId = 0) {
  std::string body{0x01, 0x01, static_cast<char>(status >> 8), static_cast<char>(status)};
  for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<char>(requestId >> shift));
  if (jobId) {
    body += std::string{0x02, 0x21, 0x00, 0x06} + "job-id" + std::string{0x00, 0x04};
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<char>(jobId >> shift));
  }
  body.push_back(0x03);
  body.append(padding, '\0');  // what follows the end tag is not read
  // The stand-in closes after each answer, and says so: a client may keep an
  // open connection for its next request.
  return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/ipp\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(IppJobSenderTest, OnlyAModestAnswerToThisRequestCounts) {
  // The header and end tag take 9 bytes: answers of 64 KiB and one byte more.
  const size_t fits = 64 * 1024 - 9, over = 64 * 1024 - 8;
  struct Case {
    const char* what;
    std::function<std::string(int, int32_t)> reply;
    std::optional<std::string> failure;
    std::vector<int> asked;  // the operations the printer was sent
  } cases[] = {
      {"the answer to this request", [](int, int32_t id) { return ippReply(id); }, std::nullopt,
       {kGetPrinterAttributes, kPrintJob}},
      {"answers of 64 KiB", [&](int, int32_t id) { return ippReply(id, fits); }, std::nullopt,
       {kGetPrinterAttributes, kPrintJob}},
      {"a job answer one byte over 64 KiB",
       [&](int operation, int32_t id) { return ippReply(id, operation == kPrintJob ? over : 0); },
       "The response is too large.", {kGetPrinterAttributes, kPrintJob}},
      // The question before the job is held to the same bound, and the
      // job goes no further.
      {"a formats answer one byte over 64 KiB",
       [&](int operation, int32_t id) { return ippReply(id, operation == kGetPrinterAttributes ? over : 0); },
       "The response is too large.", {kGetPrinterAttributes}},
      {"an answer to another request", [](int, int32_t id) { return ippReply(id + 1); },
       "The printer's answer belongs to another request", {kGetPrinterAttributes, kPrintJob}},
      // A job the printer numbered although it failed it would print all
      // the same: it is cancelled there.
      {"a refusal that names a job",
       [](int operation, int32_t id) { return ippReply(id, 0, operation == kPrintJob ? 0x0500 : 0, 7); },
       "The printer refused the job (IPP status 0x0500)", {kGetPrinterAttributes, kPrintJob, kCancelJob}},
  };
  for (auto& c : cases) {
    AnsweringPrinter printer(c.reply);
    test::SenderWorld world(printer.server.address(), "_ipp._tcp.", 1, "ipp/print");
    test::startJob(*IppJobSender::sharedInstance(), 1);
    ASSERT_TRUE(world.manager->waitForEnd()) << c.what;
    EXPECT_EQ(world.manager->failure, c.failure) << c.what;
    // A request that follows the job's end comes within a moment.
    RunLoop::main().runUntil([&] { return printer.asked().size() >= c.asked.size(); }, 2s);
    EXPECT_EQ(printer.asked(), c.asked) << c.what;
  }
}

// A printer that has taken the whole upload prints it whatever becomes of
// the connection, and may be busy for minutes before it answers: its
// silence fails nothing. A stop then waits for the answer that names the
// job, and one that never comes ends the job once, at the idle limit, with
// the words that the printer may still print it, not with "Stopped".
TEST(IppJobSenderTest, APrinterThatHasTheWholeUploadIsWaitedForUntilAStopOutwaitsIt) {
  ScopedVirtualClock clock;
  SilentPrinter printer;
  test::SenderWorld world(printer.server.address(), "_ipp._tcp.", 1, "ipp/print");
  auto sender = IppJobSender::sharedInstance();
  test::startJob(*sender, 1);
  auto& statuses = world.manager->statusTexts;
  outwaitTheFormatsQuestion(printer);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return printer.connections >= 2; }, 10s));
  RunLoop::main().runUntil([] { return false; }, 300ms);  // the page is small: the printer takes it at once
  EXPECT_EQ(statuses.front(), "Processing pages");
  RunLoop::main().advanceClock(180s);
  RunLoop::main().runUntil([] { return false; }, 100ms);
  EXPECT_EQ(world.manager->ends, 0) << "the job failed while the printer had it";
  sender->stop();
  RunLoop::main().runUntil([] { return false; }, 100ms);
  EXPECT_EQ(world.manager->ends, 0);
  sender->stop();  // a second Cancel changes nothing
  RunLoop::main().advanceClock(61s);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, localized(kUnconfirmedJob));
  RunLoop::main().runUntil([] { return false; }, 100ms);
  EXPECT_EQ(world.manager->ends, 1);
  EXPECT_FALSE(std::filesystem::exists(Paths::temp() / "print.job"));
}

TEST(IppJobSenderTest, AFailedPageEndsTheJobWithoutAnUpload) {
  AnsweringPrinter printer([](int, int32_t id) { return ippReply(id); });
  test::SenderWorld world(printer.server.address(), "_ipp._tcp.", 2, "ipp/print");
  world.library->fails = true;
  auto sender = IppJobSender::sharedInstance();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "Printer error");
  EXPECT_EQ(world.manager->requests.size(), 1u);
  // Only the question which formats the printer takes, no Print-Job.
  EXPECT_EQ(printer.asked(), std::vector<int>{kGetPrinterAttributes});
  EXPECT_FALSE(std::filesystem::exists(Paths::temp() / "print.job"));
}

}  // namespace
}  // namespace quorlane
