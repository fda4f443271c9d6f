#pragma once
// What an HTTP request sends and what comes back.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"

namespace quorlane {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  // What a response may hold in memory when the request sets no limit of its
  // own, and what its status line and headers may take together; more fails
  // the request with "The response is too large.".
  static constexpr size_t kMaxResponseBytes = size_t(64) << 20;
  static constexpr size_t kMaxHeaderBytes = size_t(256) << 10;
  static constexpr const char* kTooLarge = "The response is too large.";

  std::string method = "GET";
  std::string url;  // http or https only
  HttpHeaders headers;
  // The body: streamed from `bodyFile` when it is set, else `body`.
  std::vector<uint8_t> body;
  std::filesystem::path bodyFile;
  // With https: the certificate authorities to trust instead of the
  // system's; verification itself is never switched off.
  std::filesystem::path caFile{};
  // The request fails when no byte moves either way for this long (a byte
  // sent moves when the peer acknowledges it); none takes the setting
  // "QUORLANE_HTTP_IDLE_SECONDS" (60 s unless set). On a connection of its
  // own, once the peer has acknowledged the whole request, its silence is
  // no failure: the request waits for the answer for as long as the peer's
  // end of the connection stands, which probes check within about the limit.
  std::optional<Clock::Duration> idleLimit = std::nullopt;
  // The request fails when it has not ended this long after it started,
  // however steadily bytes trickle; every MiB that moves either way buys the
  // same span again, so a large upload or download that moves keeps going
  // while a peer that reads or writes a byte at a time cannot hold the
  // request open. None takes the setting "QUORLANE_HTTP_REPLY_SECONDS"
  // (120 s unless set); kNoResponseLimit sets none, for a job upload to a
  // printer, which takes as long as the printer reads.
  std::optional<Clock::Duration> responseLimit = std::nullopt;
  static constexpr Clock::Duration kNoResponseLimit = Clock::Duration::max();
  // A response body held in memory larger than this fails the request
  // (kMaxResponseBytes when not set).
  std::optional<size_t> maxResponseBytes = std::nullopt;
  // For a job upload: the request gets a connection of its own, opened for
  // it and closed after it. While it runs, what the peer acknowledges counts
  // as moving (a slow printer reads for minutes what the socket took at
  // once). Every end of the connection but the peer's answer, cancelling it,
  // its failing and the death of the program included, resets it, so that
  // the peer drops a job cut short instead of taking it for whole.
  bool ownConnection = false;
  // When set, a 2xx response's body is written to this file (created or
  // emptied, owner-only) instead of being held in `body`; other answers are
  // still held in memory, within `maxResponseBytes`.
  std::filesystem::path responseFile{};
};

// The limits a request without its own gets.
Clock::Duration defaultIdleLimit();
Clock::Duration defaultResponseLimit();
// The bytes moved either way that buy a request another responseLimit.
inline constexpr uint64_t kResponseBytesPerLimit = 1024 * 1024;

struct HttpResponse {
  long statusCode = 0;
  HttpHeaders headers;
  std::vector<uint8_t> body;
  // The first value of a header, matched without regard to case.
  std::optional<std::string> header(const std::string& name) const;
};

// How a request ended: a response (of any status), or the error text of a
// request that got none.
struct HttpResult {
  std::optional<std::string> error;
  HttpResponse response;
};

}  // namespace quorlane
