#include "platform/foundation/http/HttpClient.h"

#include <glib.h>
#include <strings.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/foundation/TcpReset.h"
#include "platform/foundation/UnacknowledgedBytes.h"

namespace quorlane {

namespace {
// The time-out in the setting `name`, or `fallback` when it is unset or not
// a positive number of seconds.
Clock::Duration secondsSetting(const char* name, std::chrono::seconds fallback) {
  return std::chrono::duration_cast<Clock::Duration>(env::seconds(name, fallback));
}

// How often an idle request looks whether its peer acknowledged bytes: a
// body handed to the socket is not yet taken, and a slow printer may take
// minutes to read what the socket buffers hold.
constexpr auto kAcknowledgementLook = std::chrono::seconds(1);
}  // namespace

Clock::Duration defaultIdleLimit() { return secondsSetting("QUORLANE_HTTP_IDLE_SECONDS", std::chrono::seconds(60)); }
Clock::Duration defaultResponseLimit() {
  return secondsSetting("QUORLANE_HTTP_REPLY_SECONDS", std::chrono::seconds(120));
}

std::optional<std::string> HttpResponse::header(const std::string& name) const {
  for (auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

struct HttpClient::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  FILE* bodyFile = nullptr;
  std::filesystem::path responsePath;
  int responseFile = -1;
  std::optional<std::string> responseFileError;
  HttpCallbacks callbacks;
  std::shared_ptr<HttpTask> task;
  HttpResponse response;
  Clock::Duration idleLimit{};
  Clock::Duration responseLimit{};
  curl_off_t movedAtDeadline = 0;  // bytes moved either way when the deadline was last set
  size_t maxResponseBytes = HttpRequest::kMaxResponseBytes;
  size_t headerBytes = 0;
  bool responseTooLarge = false;
  Clock::TimePoint lastActivity{};
  curl_off_t lastUp = 0;
  curl_off_t lastDown = 0;
  size_t unacknowledged = 0;  // of the request's own sockets, at the last look
  bool bodyRead = true;  // the body file was read to its end, or there is none
  // Of a body held in memory: its size, until libcurl has written it whole.
  std::optional<curl_off_t> bodyUnsent;
  // Of a body file of a stated length: the bytes libcurl asks for, after
  // which it asks no more.
  std::optional<uint64_t> bodyLeft;
  bool sending = true;   // libcurl has more of the request to write
  // The peer acknowledged the whole request at a look: it has it, and only
  // its answer or its end of the connection going ends the wait.
  bool heldWhole = false;
  bool answered = false;  // a final status line came
  std::vector<curl_socket_t> sockets;  // of its own connection, while open
  quorlane::Timer idleTimer;
  quorlane::Timer responseTimer;  // the whole request's deadline
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
    if (bodyFile) std::fclose(bodyFile);
    if (responseFile >= 0) ::close(responseFile);
  }
};

void HttpTask::cancel() {
  if (finished_) return;
  finished_ = true;
  HttpClient::shared().cancel(id_);
}

bool HttpTask::requestAcknowledged() const { return !finished_ && HttpClient::shared().requestAcknowledged(id_); }

HttpClient& HttpClient::shared() {
  static HttpClient* client = new HttpClient();
  return *client;
}

HttpClient::HttpClient() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HttpClient::onSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HttpClient::onTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

std::shared_ptr<HttpTask> HttpClient::start(HttpRequest request, HttpCallbacks callbacks) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = nextId_++;
  transfer->task = std::shared_ptr<HttpTask>(new HttpTask(transfer->id));
  transfer->callbacks = std::move(callbacks);
  transfer->idleLimit = request.idleLimit.value_or(defaultIdleLimit());
  transfer->responseLimit = request.responseLimit.value_or(defaultResponseLimit());
  transfer->maxResponseBytes = request.maxResponseBytes.value_or(HttpRequest::kMaxResponseBytes);
  transfer->responsePath = request.responseFile;
  transfer->lastActivity = Clock::current().now();
  auto task = transfer->task;
  uint64_t id = transfer->id;

  CURL* easy = transfer->easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // The address of a printer comes from the network: never let it pick
  // another protocol such as file.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (!request.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::onBodyWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpClient::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpClient::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());

  if (request.ownConnection) {
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // One request at a time on a connection: no other shares it, as it
    // could by multiplexing.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &HttpClient::onOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, transfer.get());
    // libcurl keeps this with the connection, which may outlive the request.
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &HttpClient::onCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
  }

  bool hasExpect = false;
  for (auto& [name, value] : request.headers) {
    hasExpect = hasExpect || strcasecmp(name.c_str(), "Expect") == 0;
    transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
  }
  // Without this libcurl holds large bodies back for a second waiting for a
  // "100 Continue" that many printers never send.
  if (!hasExpect) transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

  std::optional<std::string> setupError;
  if (!request.bodyFile.empty()) {
    transfer->bodyRead = false;
    transfer->bodyFile = std::fopen(request.bodyFile.c_str(), "rb");
    if (!transfer->bodyFile) setupError = "cannot read " + request.bodyFile.string() + ": " + std::strerror(errno);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &HttpClient::onBodyRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, transfer.get());
    std::error_code ec;
    auto size = std::filesystem::file_size(request.bodyFile, ec);
    // A chunked body announces no length; every other body does.
    bool chunked = false;
    for (auto& [name, value] : request.headers) {
      chunked = chunked || (strcasecmp(name.c_str(), "Transfer-Encoding") == 0 && value == "chunked");
    }
    if (!chunked && !ec) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
      transfer->bodyLeft = size;
      transfer->bodyRead = size == 0;
    }
  } else if (request.method == "POST" || !request.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    if (!request.body.empty()) transfer->bodyUnsent = static_cast<curl_off_t>(request.body.size());
    static const char kNoBytes = 0;
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS,
                     request.body.empty() ? &kNoBytes : reinterpret_cast<const char*>(request.body.data()));
  }
  if (request.method != "GET" && request.method != "POST") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  transfers_.emplace(id, std::move(transfer));
  if (setupError) {
    // Reported from the run loop, as every outcome is.
    dispatch::main([this, id, error = *setupError] { finish(id, HttpResult{error, {}}); });
    return task;
  }
  const auto firstLook = std::min<Clock::Duration>(transfers_[id]->idleLimit, kAcknowledgementLook);
  transfers_[id]->idleTimer = quorlane::Timer(firstLook, [this, id] { checkIdle(id); });
  startResponseClock(*transfers_[id]);
  curl_multi_add_handle(multi_, easy);
  return task;
}

// libcurl asks to watch or forget one of its sockets.
int HttpClient::onSocket(CURL* easy, curl_socket_t fd, int what, void* client, void*) {
  auto* self = static_cast<HttpClient*>(client);
  if (what == CURL_POLL_REMOVE) {
    self->watches_.erase(fd);
    return 0;
  }
  // Once connected, libcurl waits to write only while it has more of the
  // request to send.
  Transfer* transfer = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
  if (transfer) transfer->sending = (what & CURL_POLL_OUT) != 0;
  unsigned events = G_IO_ERR | G_IO_HUP;
  if (what & CURL_POLL_IN) events |= G_IO_IN;
  if (what & CURL_POLL_OUT) events |= G_IO_OUT;
  self->watches_[fd] = RunLoop::main().watchFd(fd, events, [self, fd](unsigned revents) {
    int mask = 0;
    if (revents & G_IO_IN) mask |= CURL_CSELECT_IN;
    if (revents & G_IO_OUT) mask |= CURL_CSELECT_OUT;
    if (revents & (G_IO_ERR | G_IO_HUP)) mask |= CURL_CSELECT_ERR;
    self->socketAction(fd, mask);
  });
  return 0;
}

// libcurl's own wake-ups are measured on its own clock, the real one, so they
// are real-time sources; the limits a caller sets run on the Clock instead.
int HttpClient::onTimer(CURLM*, long timeoutMs, void* client) {
  auto* self = static_cast<HttpClient*>(client);
  if (self->wakeSource_) {
    g_source_remove(self->wakeSource_);
    self->wakeSource_ = 0;
  }
  if (timeoutMs < 0) return 0;
  GSource* source = g_timeout_source_new(static_cast<unsigned>(timeoutMs));
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* client = static_cast<HttpClient*>(data);
        client->wakeSource_ = 0;
        client->socketAction(CURL_SOCKET_TIMEOUT, 0);
        return G_SOURCE_REMOVE;
      },
      self, nullptr);
  self->wakeSource_ = g_source_attach(source, RunLoop::main().context());
  g_source_unref(source);
  return 0;
}

void HttpClient::socketAction(curl_socket_t fd, int events) {
  int running = 0;
  curl_multi_socket_action(multi_, fd, events, &running);
  collectFinished();
}

void HttpClient::collectFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    HttpResult result;
    if (transfer->responseFile >= 0 && ::close(transfer->responseFile) != 0 && !transfer->responseFileError) {
      transfer->responseFileError = "cannot write " + transfer->responsePath.string() + ": " + std::strerror(errno);
    }
    transfer->responseFile = -1;
    if (transfer->responseFileError) {
      result.error = *transfer->responseFileError;
    } else if (transfer->responseTooLarge || message->data.result == CURLE_OUT_OF_MEMORY) {
      // libcurl gives up on one header line longer than it holds (100 KiB)
      // as running out of memory: the peer sent more than is read.
      result.error = HttpRequest::kTooLarge;
    } else if (message->data.result == CURLE_OK) {
      curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &transfer->response.statusCode);
      result.response = std::move(transfer->response);
    } else if (transfer->heldWhole && !transfer->answered) {
      // The peer reset or closed the connection, or stopped answering the
      // probes, after taking the whole request: it may still act on it.
      QLOG_WARN("the peer took the whole request and ended without answering: {}",
                transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(message->data.result));
      result.error = localized(kUnconfirmedJob);
    } else {
      result.error = transfer->errorText[0] ? std::string(transfer->errorText)
                                            : std::string(curl_easy_strerror(message->data.result));
    }
    finish(transfer->id, std::move(result));
  }
}

void HttpClient::checkIdle(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  auto& transfer = *it->second;
  const auto now = Clock::current().now();
  size_t unacknowledged = 0;
  for (auto socket : transfer.sockets) unacknowledged += unacknowledgedBytes(socket);
  // Fewer bytes waiting than at the last look: the peer took some.
  if (unacknowledged < transfer.unacknowledged) transfer.lastActivity = now;
  transfer.unacknowledged = unacknowledged;
  // A peer that has the whole request may work on it for minutes before it
  // answers (a printer prints earlier pages first): that silence is no
  // failure. Its going is seen on the socket, through the probes.
  // Once its answer is under way, the idle limit applies to that again.
  if (!transfer.answered) {
    if (!transfer.heldWhole) transfer.heldWhole = requestAcknowledged(id);
    if (transfer.heldWhole) transfer.lastActivity = now;
  }
  auto quiet = now - transfer.lastActivity;
  if (quiet >= transfer.idleLimit) {
    finish(id, HttpResult{"The request timed out.", {}});
    return;
  }
  transfer.idleTimer = quorlane::Timer(std::min<Clock::Duration>(transfer.idleLimit - quiet, kAcknowledgementLook),
                                       [this, id] { checkIdle(id); });
}

void HttpClient::startResponseClock(Transfer& transfer) {
  uint64_t id = transfer.id;
  transfer.movedAtDeadline = transfer.lastUp + transfer.lastDown;
  if (transfer.responseLimit == HttpRequest::kNoResponseLimit) return;
  transfer.responseTimer =
      quorlane::Timer(transfer.responseLimit, [this, id] { finish(id, HttpResult{"The request timed out.", {}}); });
}

void HttpClient::finish(uint64_t id, HttpResult result) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  auto callbacks = std::move(it->second->callbacks);
  it->second->task->finished_ = true;
  // A request that failed ends as a cancelled one does: a plain close would
  // still hand the peer every byte its socket holds, and a printer that
  // reads again would print the job the user was told failed.
  if (result.error) resetOwnConnection(*it->second);
  remove(id);
  if (callbacks.completion) callbacks.completion(std::move(result));
}

void HttpClient::remove(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(multi_, it->second->easy);
  // Its own connection is closed by now; should it not be, its sockets are
  // no longer the request's.
  for (auto socket : it->second->sockets) ownSockets_.erase(socket);
  transfers_.erase(it);
}

void HttpClient::cancel(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  // The handle may be inside one of libcurl's callbacks right now; it is
  // taken out on the next turn of the loop, and says nothing more.
  it->second->callbacks = {};
  it->second->idleTimer.cancel();
  it->second->responseTimer.cancel();
  // A job the user stopped.
  resetOwnConnection(*it->second);
  dispatch::main([this, id] { remove(id); });
}

bool HttpClient::requestAcknowledged(uint64_t id) const {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  const auto& transfer = *it->second;
  if (!transfer.bodyRead || transfer.bodyUnsent || transfer.sending || transfer.sockets.empty()) return false;
  // Before the request goes out (while TLS is set up, say) the socket holds
  // nothing unacknowledged either; that is not a request the peer has.
  curl_off_t pretransfer = 0;
  if (curl_easy_getinfo(transfer.easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) != CURLE_OK || pretransfer <= 0) {
    return false;
  }
  return std::all_of(transfer.sockets.begin(), transfer.sockets.end(),
                     [](curl_socket_t socket) { return unacknowledgedBytes(socket) == 0; });
}

// A connection of the request's own ends now, and with it whatever its
// socket still holds for the peer.
void HttpClient::resetOwnConnection(Transfer& transfer) {
  for (auto socket : transfer.sockets) resetConnection(socket);
}

// libcurl opens a socket for a request on a connection of its own.
curl_socket_t HttpClient::onOpenSocket(void* data, curlsocktype purpose, curl_sockaddr* address) {
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
  auto* transfer = static_cast<Transfer*>(data);
  curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket == CURL_SOCKET_BAD) return socket;
  // Until the peer answers, every close resets the connection, the kernel's
  // close of a program that died included: a cut job is dropped, not taken
  // for whole.
  resetOnClose(socket, true);
  watchPeer(socket, std::chrono::duration_cast<std::chrono::seconds>(transfer->idleLimit));
  transfer->sockets.push_back(socket);
  shared().ownSockets_[socket] = transfer->id;
  return socket;
}

// libcurl closes a socket that onOpenSocket made.
int HttpClient::onCloseSocket(void* client, curl_socket_t socket) {
  auto* self = static_cast<HttpClient*>(client);
  bool answered = false;
  if (auto owner = self->ownSockets_.find(socket); owner != self->ownSockets_.end()) {
    if (auto it = self->transfers_.find(owner->second); it != self->transfers_.end()) {
      std::erase(it->second->sockets, socket);
      answered = it->second->answered;
    }
    self->ownSockets_.erase(owner);
  }
  // The request's orderly end: the peer answered it whole. libcurl also
  // closes a connection itself when the peer answered before the body's
  // end (a refusal); what is still queued then never reaches the peer.
  if (answered && unacknowledgedBytes(socket) == 0) resetOnClose(socket, false);
  return ::close(socket);
}

size_t HttpClient::onBodyRead(char* buffer, size_t size, size_t count, void* data) {
  auto* transfer = static_cast<Transfer*>(data);
  size_t n = std::fread(buffer, 1, size * count, transfer->bodyFile);
  if (n == 0 && std::ferror(transfer->bodyFile)) return CURL_READFUNC_ABORT;
  if (transfer->bodyLeft) *transfer->bodyLeft -= std::min<uint64_t>(*transfer->bodyLeft, n);
  if (n == 0 || transfer->bodyLeft == uint64_t(0)) transfer->bodyRead = true;
  return n;
}

size_t HttpClient::onBodyWrite(char* data, size_t size, size_t count, void* transfer) {
  auto& t = *static_cast<Transfer*>(transfer);
  if (!t.responsePath.empty()) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) {
      if (t.responseFile < 0) {
        // Owner-only from the start: a download may be anyone's document.
        t.responseFile = ::open(t.responsePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (t.responseFile < 0 || ::fchmod(t.responseFile, 0600) != 0) {
          t.responseFileError = "cannot write " + t.responsePath.string() + ": " + std::strerror(errno);
          return 0;
        }
      }
      // Written through at once: what has arrived is on disk, not in memory.
      for (size_t done = 0; done < size * count;) {
        ssize_t n = ::write(t.responseFile, data + done, size * count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          t.responseFileError = "cannot write " + t.responsePath.string() + ": " + std::strerror(errno);
          return 0;
        }
        done += size_t(n);
      }
      return size * count;
    }
  }
  auto& body = t.response.body;
  if (size * count > t.maxResponseBytes - body.size()) {
    t.responseTooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  // As bytes of the body's own type the piece is copied whole, not a byte at
  // a time (which unoptimised builds do for a char range).
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  body.insert(body.end(), bytes, bytes + size * count);
  return size * count;
}

size_t HttpClient::onHeader(char* data, size_t size, size_t count, void* transfer) {
  auto& t = *static_cast<Transfer*>(transfer);
  // Every line of every answer counts, interim ones and redirects included.
  t.headerBytes += size * count;
  if (t.headerBytes > HttpRequest::kMaxHeaderBytes) {
    t.responseTooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    auto value = line.substr(colon + 1);
    auto first = value.find_first_not_of(" \t");
    auto last = value.find_last_not_of(" \t\r\n");
    value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    t.response.headers.emplace_back(line.substr(0, colon), value);
  } else if (line.rfind("HTTP/", 0) == 0) {
    // A new status line (after "100 Continue", say) starts the headers anew.
    t.response.headers.clear();
    const auto space = line.find(' ');
    if (space != std::string::npos && space + 1 < line.size() && line[space + 1] != '1') t.answered = true;
  }
  return size * count;
}

int HttpClient::onProgress(void* data, curl_off_t downTotal, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* transfer = static_cast<Transfer*>(data);
  if (transfer->task->finished()) return 1;  // cancelled: abort at once
  if (up == transfer->lastUp && down == transfer->lastDown) return 0;
  transfer->lastActivity = Clock::current().now();
  bool sentMore = up != transfer->lastUp;
  bool receivedMore = down != transfer->lastDown;
  transfer->lastUp = up;
  transfer->lastDown = down;
  if (transfer->bodyUnsent && up >= *transfer->bodyUnsent) transfer->bodyUnsent.reset();
  if (static_cast<uint64_t>(up + down - transfer->movedAtDeadline) >= kResponseBytesPerLimit) {
    // A transfer that keeps moving earns its next span.
    shared().startResponseClock(*transfer);
  }
  if (sentMore && transfer->callbacks.uploadProgress) transfer->callbacks.uploadProgress(static_cast<uint64_t>(up));
  if (receivedMore && transfer->callbacks.downloadProgress) {
    transfer->callbacks.downloadProgress(static_cast<uint64_t>(down), static_cast<uint64_t>(std::max<curl_off_t>(downTotal, 0)));
  }
  return 0;
}

}  // namespace quorlane
