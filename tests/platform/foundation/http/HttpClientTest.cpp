/*
 * Tests the shared HttpClient against a LoopbackServer that runs on a second thread. Each test
 * starts a request, pumps RunLoop::main() until the completion callback stores an HttpResult, and
 * then checks that result and, where needed, the raw request the server read. serveOnce acts as a
 * one-shot server, and run wraps start with a bounded wait. Under ScopedVirtualClock, bytes still
 * move in real time, but the idle and overall limits fire only when advanceClock moves the clock.
 * Those tests therefore alternate runPending with short real sleeps until the peer has acted, and
 * only then step the clock.
 */
#include "platform/foundation/http/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#include "integration/support/LoopbackServer.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;

// Reads one request (head and body, plain or chunked) and answers `reply`.
std::string serveOnce(LoopbackServer& server, const std::string& reply) {
  auto peer = server.accept();
  std::string request;
  // The loop reads until a whole request is in. The head must end in a blank line. After that, a
  // chunked body needs its zero-size last chunk, and a plain body needs as many bytes as
  // Content-Length gives; without that header, the head alone is enough.
  for (;;) {
    auto part = peer.receive();
    // An empty read ends the loop, and the reply is still sent with whatever arrived.
    if (part.empty()) break;
    request.append(part.begin(), part.end());
    auto headEnd = request.find("\r\n\r\n");
    if (headEnd == std::string::npos) continue;
    bool chunked = request.find("Transfer-Encoding: chunked") != std::string::npos;
    if (chunked ? request.rfind("\r\n0\r\n\r\n") != std::string::npos : request.size() >= headEnd + 4) {
      if (!chunked) {
        auto at = request.find("Content-Length: ");
        // The 16 skipped characters are "Content-Length: ", and stoul stops at the CR. Example: a
        // head whose blank line starts at offset 96, with Content-Length: 5, needs 96 + 4 + 5 =
        // 105 bytes before the loop breaks.
        if (at != std::string::npos && request.size() < headEnd + 4 + std::stoul(request.substr(at + 16))) continue;
      }
      break;
    }
  }
  peer.send(reply);
  return request;
}

// Starts the request on the shared client and pumps the main loop until the completion callback
// fills the result or 10 s pass. On a time-out the expectation fails and a result built from "no
// answer" is returned, so the caller's own checks fail instead of reading an empty optional.
HttpResult run(HttpRequest request, std::function<void(uint64_t)> progress = nullptr) {
  std::optional<HttpResult> result;
  HttpClient::shared().start(std::move(request),
                             {std::move(progress), [&](HttpResult r) { result = std::move(r); }});
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 10s));
  return result.value_or(HttpResult{"no answer", {}});
}

// A 100000-byte file posted with Transfer-Encoding: chunked must arrive whole, and the 201 reply's
// status, body and headers must all reach the result.
TEST(HttpClientTest, PostsAFileChunkedAndCollectsTheAnswer) {
  LoopbackServer server;
  test::TempDir dir;
  std::string body(100000, 'x');
  test::writeFile(dir / "body", body);
  // The server needs its own thread because run() holds the main thread while it pumps the loop.
  auto request = std::async(std::launch::async, [&] {
    return serveOnce(server, "HTTP/1.1 201 Created\r\nContent-Length: 5\r\nX-Test: yes\r\n\r\nhello");
  });
  uint64_t sent = 0;
  auto result = run(HttpRequest{"POST", "http://" + server.address() + "/ipp/print",
                                {{"Content-Type", "application/ipp"}, {"Transfer-Encoding", "chunked"}}, {},
                                dir / "body"},
                    [&](uint64_t n) { sent = n; });
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.response.statusCode, 201);
  EXPECT_EQ(std::string(result.response.body.begin(), result.response.body.end()), "hello");
  // The server sent the header as X-Test, so a lookup in lower case shows that header() matches
  // without regard to case.
  EXPECT_EQ(result.response.header("x-test"), "yes");
  EXPECT_GE(sent, body.size());
  // get() waits for the server thread and returns the request text it read; rfind from position 0
  // below is a starts-with test.
  auto seen = request.get();
  EXPECT_EQ(seen.rfind("POST /ipp/print HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(seen.find("Content-Type: application/ipp\r\n"), std::string::npos);
  EXPECT_EQ(seen.find("Expect:"), std::string::npos) << "no wait for a 100 Continue";
}

// Each failure (a port with no listener, a scheme other than http or https, a body file that does
// not exist) must end in error text. Only the presence of an error is checked, not its wording.
TEST(HttpClientTest, FailuresAreErrorTexts) {
  struct Case {
    std::string url;
    std::string bodyFile;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/", ""},
      {"file:///etc/passwd", ""},  // only http and https
      {"http://127.0.0.1:1/", "/no/such/file"},
  };
  for (auto& c : cases) {
    HttpRequest request{"POST", c.url, {}, {'a'}, c.bodyFile};
    auto result = run(request);
    EXPECT_TRUE(result.error.has_value()) << c.url;
  }
}

// The idle limit is 30 s on a virtual clock. A server that reads but never answers must time the
// request out exactly when the clock reaches 30 s, and a request cancelled at once must never call
// back.
TEST(HttpClientTest, ASilentServerTimesOutOnTheClockAndACancelledRequestSaysNothing) {
  ScopedVirtualClock clock;
  LoopbackServer server;
  std::atomic<bool> asked{false};
  // The peer reads with a 2 s real-time wait until the client goes quiet or closes, notes that the
  // request arrived, and never replies.
  auto peer = std::async(std::launch::async, [&] {
    auto p = server.accept();
    while (!p.receive(2s).empty()) asked = true;
  });
  std::optional<HttpResult> result;
  HttpRequest request{"GET", "http://" + server.address() + "/", {}, {}, {}};
  request.idleLimit = 30s;
  HttpClient::shared().start(request, {nullptr, [&](HttpResult r) { result = r; }});
  // The request goes out in real time; then the clock stands until moved.
  for (auto end = std::chrono::steady_clock::now() + 60s; !asked && std::chrono::steady_clock::now() < end;) {
    RunLoop::main().runPending();
    std::this_thread::sleep_for(1ms);
  }
  // If the request never reached the server within 60 s of real time, the clock steps below would
  // prove nothing, so the test stops here.
  ASSERT_TRUE(asked);
  // 29 s is one second short of idleLimit, so there is no result yet; the next second reaches 30 s
  // and must produce the time-out.
  RunLoop::main().advanceClock(29s);
  EXPECT_FALSE(result);
  RunLoop::main().advanceClock(1s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->error, "The request timed out.");

  bool called = false;
  // The request is cancelled before the clock moves, and then the clock advances 60 s, twice the
  // idle limit. This shows that a cancelled request reports nothing, not even a time-out.
  auto task = HttpClient::shared().start(request, {nullptr, [&](HttpResult) { called = true; }});
  task->cancel();
  RunLoop::main().advanceClock(60s);
  EXPECT_FALSE(called);
  server.stopAccepting();
}

// maxResponseBytes is inclusive: exactly 1024 bytes passes, while 1025 and 300000 fail with the
// same text.
TEST(HttpClientTest, AResponseOverItsSizeLimitFails) {
  struct Case {
    size_t bodyBytes;
    std::optional<std::string> error;
  } cases[] = {{1024, std::nullopt}, {1025, "The response is too large."}, {300000, "The response is too large."}};
  for (auto& c : cases) {
    LoopbackServer server;
    // The std::async future's destructor waits for this thread at the end of each iteration, so
    // cases never overlap.
    auto peer = std::async(std::launch::async, [&] {
      serveOnce(server, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.bodyBytes) + "\r\n\r\n" +
                            std::string(c.bodyBytes, 'x'));
    });
    HttpRequest request{"POST", "http://" + server.address() + "/", {}, {'a'}, {}};
    request.maxResponseBytes = 1024;
    auto result = run(request);
    EXPECT_EQ(result.error, c.error) << c.bodyBytes;
    if (!c.error) {
      EXPECT_EQ(result.response.body.size(), c.bodyBytes);
    }
  }
}

// A status line, filler header lines and an empty body: `total` bytes of
// head in all, each line short enough for libcurl's own limit on one line.
std::string headOf(size_t total) {
  // Each filler line costs 10 bytes beyond its fill ("X-Fill: " plus CRLF), after the 17-byte
  // status line and the 21-byte end are set aside. Example: total 100 leaves 62, which becomes one
  // line of 52 h's, and 17 + 62 + 21 = 100.
  const std::string status = "HTTP/1.1 200 OK\r\n", end = "Content-Length: 0\r\n\r\n";
  std::string head = status;
  for (size_t left = total - status.size() - end.size(); left > 0;) {
    const size_t fill = std::min<size_t>(60000, left - 10);
    head += "X-Fill: " + std::string(fill, 'h') + "\r\n";
    left -= fill + 10;
  }
  return head + end;
}

// With no limit of its own, a request's head is bounded by kMaxHeaderBytes, inclusive, and its
// body by kMaxResponseBytes. A single header line longer than libcurl accepts must also fail with
// the too-large text, and no case leaves a body in the result.
TEST(HttpClientTest, RequestsWithoutALimitOfTheirOwnAreBoundedInBodyAndHead) {
  struct Case {
    const char* what;
    std::string reply;
    std::optional<std::string> error;
  } cases[] = {
      {"head at the limit", headOf(HttpRequest::kMaxHeaderBytes), std::nullopt},
      {"head one byte over", headOf(HttpRequest::kMaxHeaderBytes + 1), "The response is too large."},
      // Longer than libcurl takes in one line, though within the bound for all.
      {"one header line of 250 KiB", "HTTP/1.1 200 OK\r\nX-Long: " + std::string(250 << 10, 'h') + "\r\n\r\n",
       "The response is too large."},
      {"body one byte over", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(HttpRequest::kMaxResponseBytes + 1) +
                                 "\r\n\r\n" + std::string(HttpRequest::kMaxResponseBytes + 1, 'x'),
       "The response is too large."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    auto peer = std::async(std::launch::async, [&] { serveOnce(server, c.reply); });
    auto result = run(HttpRequest{"GET", "http://" + server.address() + "/", {}, {}, {}});
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(result.response.body.empty());
  }
}

// The idle limit is 5 s and the overall limit 30 s. Bytes arrive in every virtual second, so only
// the overall limit can end the request, and it must do so after about 30 clock steps.
TEST(HttpClientTest, AResponseThatTricklesInFailsAtItsOverallLimit) {
  ScopedVirtualClock clock;
  std::atomic<bool> done{false};
  std::optional<HttpResult> result;
  LoopbackServer trickle;
  // One byte of a long body at a time, never quiet long enough for the idle limit.
  auto slow = std::async(std::launch::async, [&] {
    auto p = trickle.accept();
    p.receive();
    // The head promises 100000 bytes, so the body cannot finish while one byte goes out every 5
    // ms. The loop stops when done is set or a send fails.
    p.send(std::string("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"));
    while (!done && p.send(std::string("x"))) std::this_thread::sleep_for(5ms);
  });
  HttpRequest request{"POST", "http://" + trickle.address() + "/", {}, {'a'}, {}};
  request.idleLimit = 5s;
  request.responseLimit = 30s;
  std::atomic<uint64_t> received{0};
  HttpClient::shared().start(request, {nullptr, [&](HttpResult r) { result = r; },
                                       [&](uint64_t got, uint64_t) { received = got; }});
  int seconds = 0;
  // Each pass waits up to 20 s of real time for a new byte and then moves the clock one second, so
  // the 5 s idle limit never sees a quiet gap. seconds includes the step after which the time-out
  // fired, and 29 to 31 allows for where the 30 s boundary lands.
  while (!result && seconds < 60) {
    // Real time until another byte has come, however busy the machine,
    // then a second on the standing clock.
    const uint64_t before = received;
    for (auto end = std::chrono::steady_clock::now() + 20s;
         !result && received == before && std::chrono::steady_clock::now() < end;) {
      RunLoop::main().runPending();
      std::this_thread::sleep_for(1ms);
    }
    RunLoop::main().advanceClock(1s);
    ++seconds;
  }
  // done stops the trickle, so the peer thread ends and the future's destructor can return.
  done = true;
  ASSERT_TRUE(result);
  EXPECT_EQ(result->error, "The request timed out.");
  EXPECT_GE(seconds, 29);
  EXPECT_LE(seconds, 31);
}

// QUORLANE_HTTP_REPLY_SECONDS sets the reply limit to 15 s. A 3 MiB body arrives in three 1 MiB
// steps placed 10 s apart on the clock, 20 s in all, and must still succeed.
TEST(HttpClientTest, EveryMebibyteThatMovesBuysTheWholeLimitAgain) {
  ScopedVirtualClock clock;
  test::ScopedEnv whole{"QUORLANE_HTTP_REPLY_SECONDS", "15"};
  std::atomic<int> send{0};
  std::optional<HttpResult> result;
  LoopbackServer server;
  // Three MiB, one each time the test says so, ten seconds apart on the clock.
  auto peer = std::async(std::launch::async, [&] {
    auto p = server.accept();
    p.receive();
    p.send(std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + std::to_string(3 << 20) + "\r\n\r\n");
    // sent counts the mebibytes already written; the peer writes one more each time the test
    // raises send.
    for (int sent = 0; sent < 3;) {
      if (send > sent) {
        p.send(std::string(1 << 20, 'x'));
        ++sent;
      }
      std::this_thread::sleep_for(1ms);
    }
  });
  HttpRequest request;
  request.url = "http://" + server.address() + "/";
  // 4 MiB leaves room for the 3 MiB body, so only the time limit is under test.
  request.maxResponseBytes = 4 << 20;
  std::atomic<uint64_t> received{0};
  HttpClient::shared().start(request, {nullptr, [&](HttpResult r) { result = std::move(r); },
                                       [&](uint64_t got, uint64_t) { received = got; }});
  for (int step = 1; step <= 3 && !result; ++step) {
    send = step;
    // Real time until the whole mebibyte has come, however busy the machine.
    const uint64_t expected = uint64_t(step) << 20;
    for (auto end = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < end && !result && received < expected;) {
      RunLoop::main().runPending();
      std::this_thread::sleep_for(1ms);
    }
    // The clock moves only between mebibytes, 10 s after each of steps 1 and 2, so no gap reaches
    // 15 s.
    if (step < 3) RunLoop::main().advanceClock(10s);
  }
  send = 3;  // the peer ends whatever happened
  // The completion may still be queued after the last mebibyte, so the loop runs until it arrives.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, 10s));
  EXPECT_EQ(result->error, std::nullopt) << "20 s in all, past the 15 s limit, yet moving";
  EXPECT_EQ(result->response.body.size(), size_t(3) << 20);
}

// A job upload that fails while the printer has stopped reading ends as a
// Cancel does: the printer that reads again gets no more than its own buffer
// held, whether the request timed out, libcurl gave up on the answer, or the
// printer refused the job before it read the body.
TEST(HttpClientTest, AFailedUploadOnItsOwnConnectionDropsWhatItsSocketStillHeld) {
  // This test runs on real time. The printer reads nothing until it is told of the result, so the
  // 4 MiB upload stalls once the sockets fill. Afterwards the printer may read at most 2 * 64 KiB
  // = 131072 bytes.
  constexpr int kReceiveBuffer = 64 * 1024;
  test::TempDir dir;
  const std::string body(4 << 20, 'x');
  test::writeFile(dir / "body", body);
  // Idle and response-limit cases stall for 1 s. The too-large case sends 100000 bytes against
  // maxResponseBytes of 1024. The 413 refusal, sent with Connection: close, produces no error.
  struct Case {
    const char* what;
    Clock::Duration idleLimit;
    Clock::Duration responseLimit;
    std::string answer;  // sent once the body fills the sockets, before the printer reads any
    std::optional<std::string> error;
  } cases[] = {
      {"idle time-out", 1s, HttpRequest::kNoResponseLimit, "", "The request timed out."},
      {"response limit", 30s, 1s, "", "The request timed out."},
      {"answer too large", 30s, HttpRequest::kNoResponseLimit,
       "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'r'), HttpRequest::kTooLarge},
      {"refusal before the body", 30s, HttpRequest::kNoResponseLimit,
       "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    server.setReceiveBuffer(kReceiveBuffer);
    std::promise<void> failed;
    // told receives the future by init-capture, so the future moves into the printer thread.
    auto printer = std::async(std::launch::async, [&, told = failed.get_future()] {
      auto peer = server.accept();
      if (!c.answer.empty()) {
        std::this_thread::sleep_for(500ms);
        peer.send(c.answer);
      }
      told.wait_for(15s);  // it reads again only once the user was told
      // After the wait, the printer reads whatever arrives within 2 s and returns only the byte
      // count.
      return peer.receiveAll(2s).size();
    });
    HttpRequest request{"POST", "http://" + server.address() + "/ipp/print", {}, {}, dir / "body"};
    request.ownConnection = true;
    request.idleLimit = c.idleLimit;
    request.responseLimit = c.responseLimit;
    request.maxResponseBytes = 1024;
    auto result = run(request);
    // The promise is set only after run() returns, so the printer reads again only after the
    // failure has reached the caller.
    failed.set_value();
    EXPECT_EQ(result.error, c.error);
    const size_t got = printer.get();
    // Prints each case's measured count; the check itself is the expectation below.
    std::printf("%s: \"%s\" (HTTP %ld); the printer got %zu of %zu bytes\n", c.what,
                result.error.value_or("").c_str(), result.response.statusCode, got, body.size());
    EXPECT_LE(got, size_t(2 * kReceiveBuffer));
  }
}

}  // namespace
}  // namespace quorlane
