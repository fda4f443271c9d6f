#include "platform/ui/PrintService.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MovedBytes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/foundation/TcpReset.h"
#include "platform/foundation/http/HttpRequest.h"

namespace quorlane::ui {

namespace {
constexpr int kConnectMillis = 5000;
constexpr auto kBusyRetry = std::chrono::milliseconds(250);
constexpr auto kBusyLimit = std::chrono::minutes(2);
constexpr double kPointsPerHundredthMillimetre = 72.0 / 2540.0;
// How often an accepted job is asked after, at first and at most.
constexpr auto kFollowFirst = std::chrono::milliseconds(250);
constexpr auto kFollowLongest = std::chrono::seconds(2);
// The document goes in pieces of this size, so a Cancel is heard between two.
constexpr size_t kUploadPiece = size_t(64) << 10;
// How often a connection that waits on the printer looks whether it moved,
// and whether the printer has acknowledged the whole of a document.
constexpr double kLookSeconds = 0.25;

// The bounds of the sizes a printer takes beyond its listed papers, not
// papers of their own.
bool isSizeBound(std::string_view keyword) {
  return keyword.starts_with("custom_min_") || keyword.starts_with("custom_max_");
}

std::shared_ptr<cups_dest_s> adopt(cups_dest_t* dest) {
  return std::shared_ptr<cups_dest_s>(dest, [](cups_dest_t* d) { cupsFreeDests(1, d); });
}

std::shared_ptr<cups_dest_s> copyOf(cups_dest_t* dest) {
  cups_dest_t* copy = nullptr;
  cupsCopyDest(dest, 0, &copy);
  return copy ? adopt(copy) : nullptr;
}

std::string lastError(const std::string& doing) {
  const char* said = cupsLastErrorString();
  return doing + ": " + (said && *said ? said : "no answer");
}

// Lets libcups wait on the printer only while the connection moves. While
// it waits to write or to read, libcups asks it every kLookSeconds whether
// to wait on: yes while some byte moved either way within the idle limit
// (a slow printer's acknowledgements count, which come in bursts as it
// reads), no once none did, and no at once when the submission is
// cancelled. The answer to a document the printer has acknowledged whole
// is waited for without a limit while the printer is there: a printer
// busy with earlier pages may answer minutes later, and one that is gone
// fails the connection's probes. Runs on the thread that makes the
// requests.
class IdleWatch {
  using Steady = std::chrono::steady_clock;

 public:
  explicit IdleWatch(PrintService::Submission* submission)
      : limit_(std::chrono::duration_cast<Steady::duration>(defaultIdleLimit())), submission_(submission) {}

  void install(http_t* http) { httpSetTimeout(http, kLookSeconds, &IdleWatch::waitOn, this); }
  // A request begins: what went before it does not count against it.
  // `forDocument`: its wait is for the answer to a document just sent.
  void restart(bool forDocument = false) {
    lastMoved_ = Steady::now();
    moved_.reset();
    expired_ = false;
    forDocument_ = forDocument;
    atPrinter_ = false;
    if (submission_) submission_->setAtPrinter(false);
  }
  // The last wait ended because nothing moved for the idle limit.
  bool expired() const { return expired_; }
  // The printer was seen holding the whole document while its answer was
  // awaited.
  bool atPrinter() const { return atPrinter_; }

 private:
  static int waitOn(http_t* http, void* watch) { return static_cast<IdleWatch*>(watch)->look(httpGetFd(http)); }
  bool look(int fd) {
    if (submission_ && submission_->cancelled()) return false;
    const auto now = Steady::now();
    // Only seen on a connection that stands: a reset also empties the
    // queue of what the printer had not acknowledged.
    if (forDocument_ && peerPresent(fd) && peerHasAll(fd)) {
      if (!atPrinter_) QLOG_INFO("the printer has the whole document; its answer is awaited");
      atPrinter_ = true;
      if (submission_) submission_->setAtPrinter(true);
    }
    if (atPrinter_) return peerPresent(fd);
    const auto moved = movedBytes(fd);
    // A socket that cannot say is taken to move: its wait is not cut short
    // on a guess.
    if (!moved || (moved_ && *moved != *moved_)) lastMoved_ = now;
    moved_ = moved;
    expired_ = now - lastMoved_ >= limit_;
    return !expired_;
  }

  const Steady::duration limit_;
  PrintService::Submission* submission_;
  Steady::time_point lastMoved_ = Steady::now();
  std::optional<uint64_t> moved_;
  bool expired_ = false;
  bool forDocument_ = false;
  bool atPrinter_ = false;
};

// A connection to the printer itself and what it says it can do; closed
// with the object. Each request on it ends once the printer stops moving
// bytes for the idle limit, or when `submission` (if any) is cancelled.
// The connection of a submission's job ends in a reset, whenever and
// however it is closed, the kernel's close of a program that died
// included, until endsInOrder(): a printer that hears a plain end after a
// cut document takes it as whole and prints it.
class DeviceSession {
 public:
  explicit DeviceSession(cups_dest_t* dest, PrintService::Submission* submission = nullptr)
      : dest_(dest), watch_(submission), job_(submission != nullptr) {
    http_ = cupsConnectDest(dest, CUPS_DEST_FLAGS_DEVICE, kConnectMillis, nullptr, resource_, sizeof resource_,
                            nullptr, nullptr);
    if (!http_) return;
    watch_.install(http_);
    info_ = cupsCopyDestInfo(http(), dest);
  }
  ~DeviceSession() {
    if (info_) cupsFreeDestInfo(info_);
    if (http_) httpClose(http_);
  }
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  bool ready() const { return http_ && info_; }
  // Drops the connection, with any request half sent on it. It is reset,
  // not closed: a close would still deliver every byte queued for the
  // printer, and a slow one would print what it was never meant to.
  void hangUp() {
    if (!http_) return;
    resetConnection(httpGetFd(http_));
    httpClose(http_);
    http_ = nullptr;
  }
  // The connection, for the next request or the next piece of one: the
  // idle limit counts from here. `forDocument`: for the answer to the
  // document just sent.
  http_t* http(bool forDocument = false) {
    watch_.restart(forDocument);
    guardJob();
    return http_;
  }
  // The last request ended because the printer stopped moving bytes.
  bool stalled() const { return watch_.expired(); }
  // The last request was for a document the printer was seen to hold whole.
  bool atPrinter() const { return watch_.atPrinter(); }
  // The job's own end in order: the connection may now close normally.
  void endsInOrder() {
    job_ = false;
    if (http_) resetOnClose(httpGetFd(http_), false);
  }
  cups_dinfo_t* info() const { return info_; }
  // The printer's own address, as it lists it first; empty when it does not.
  std::string printerUri() const {
    ipp_attribute_t* uris = cupsFindDestSupported(http_, dest_, info_, "printer-uri");
    const char* uri = uris ? ippGetString(uris, 0, nullptr) : nullptr;
    return uri ? uri : "";
  }
  const char* resource() const { return resource_; }

 private:
  // Sets the job's connection to reset when closed, and to probe a silent
  // printer within about the idle limit; again for a new socket, when the
  // library reconnected.
  void guardJob() {
    const int fd = http_ ? httpGetFd(http_) : -1;
    if (!job_ || fd < 0 || fd == guarded_) return;
    resetOnClose(fd, true);
    watchPeer(fd, std::chrono::duration_cast<std::chrono::seconds>(defaultIdleLimit()));
    guarded_ = fd;
  }

  cups_dest_t* dest_;
  IdleWatch watch_;
  bool job_;
  int guarded_ = -1;
  char resource_[1024] = "/";
  http_t* http_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
};

int collect(void* data, unsigned flags, cups_dest_t* dest) {
  if (flags & CUPS_DEST_FLAGS_REMOVED) return 1;
  auto* found = static_cast<std::vector<PrintService::Destination>*>(data);
  std::string name = dest->name;
  if (dest->instance) name += std::string("/") + dest->instance;
  if (auto copy = copyOf(dest)) found->push_back({name, dest->is_default != 0, copy});
  return 1;
}

struct JobState {
  ipp_jstate_t state;
  std::string message;
};

// How the job stands, as the printer says; none when it does not say.
std::optional<JobState> jobState(DeviceSession& session, const std::string& printerUri, int jobId) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  const char* wanted[] = {"job-state", "job-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  ipp_t* response = cupsDoRequest(session.http(), request, session.resource());
  std::optional<JobState> found;
  ipp_attribute_t* state = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
  if (state && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    ipp_attribute_t* message = ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT);
    const char* text = message ? ippGetString(message, 0, nullptr) : nullptr;
    found = JobState{static_cast<ipp_jstate_t>(ippGetInteger(state, 0)), text ? text : ""};
  }
  ippDelete(response);
  return found;
}

// Asks after an accepted job until the printer says it is over, for up to
// PrintService::kFollowSeconds, or until the submission is cancelled. A job
// the printer stopped is an error. A printer that closes the job's
// connection once it has answered for the document is asked on a
// connection of its own.
PrintService::Outcome followJob(DeviceSession& session, cups_dest_t* dest, const std::string& printerName, int jobId,
                                PrintService::Submission& submission) {
  const std::string uri = session.printerUri();
  if (uri.empty()) return {};
  std::optional<DeviceSession> asking;
  auto state = [&]() -> std::optional<JobState> {
    if (!asking) {
      if (auto job = jobState(session, uri, jobId)) return job;
      QLOG_INFO("{} does not say how job {} stands on the job's connection; asking anew", printerName, jobId);
      asking.emplace(dest);
    }
    return asking->ready() ? jobState(*asking, uri, jobId) : std::nullopt;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(PrintService::kFollowSeconds);
  for (auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kFollowFirst);;
       wait = std::min(wait * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kFollowLongest))) {
    auto job = state();
    if (!job) return {};
    if (job->state == IPP_JSTATE_COMPLETED) return {std::nullopt, true};
    if (job->state == IPP_JSTATE_CANCELED || job->state == IPP_JSTATE_ABORTED) {
      std::string said = job->message.empty() ? "" : ": " + job->message;
      return {printerName + " stopped the job" + said, false};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      QLOG_WARN("job {} on {} is still not done", jobId, printerName);
      return {};
    }
    if (!submission.pause(wait)) return {std::nullopt, false, true};
  }
}

// Sends the document as the request's body, piece by piece as it is read
// from its file; false when it did not all go (also when the submission
// was cancelled).
bool writeDocument(DeviceSession& session, const PrintingItem& document, const PrintService::Submission& submission) {
  std::vector<uint8_t> piece(kUploadPiece);
  for (uint64_t sent = 0;;) {
    if (submission.cancelled()) return false;
    std::string error;
    const auto got = document.read(sent, piece.data(), piece.size(), &error);
    if (!got) {
      QLOG_ERROR("cannot read the document to print: {}", error);
      return false;
    }
    if (*got == 0) return true;
    if (cupsWriteRequestData(session.http(), reinterpret_cast<const char*>(piece.data()), *got) !=
        HTTP_STATUS_CONTINUE) {
      return false;
    }
    sent += *got;
  }
}

// Ends the document's request and reads the printer's answer to it: none
// when no answer came (cupsFinishDestDocument would then report the
// status of the request before).
std::optional<ipp_status_t> finishDocument(DeviceSession& session) {
  ipp_t* response = cupsGetResponse(session.http(true), session.resource());
  std::optional<ipp_status_t> status;
  if (response) status = ippGetStatusCode(response);
  ippDelete(response);
  return status;
}

// Cancels a job the printer made but has no whole document for: it would
// stay pending there and hold every later job off as busy. Whether the
// printer took the cancel.
bool cancelOnPrinter(DeviceSession& session, cups_dest_t* dest, const std::string& printerName, int jobId) {
  if (cupsCancelDestJob(session.http(), dest, jobId) == IPP_STATUS_OK) return true;
  QLOG_WARN("cannot cancel job {} on {}: {}", jobId, printerName, cupsLastErrorString());
  return false;
}

// How a job ended that was withdrawn while the printer had its whole
// document, as the printer tells it: printed when it had printed it
// already, cancelled when it took the cancel or says it dropped the job,
// and otherwise unconfirmed: it may still print.
PrintService::Outcome endOfWithdrawn(bool cancelTaken, const std::optional<JobState>& job) {
  const auto state = job ? job->state : IPP_JSTATE_PENDING;
  if (state == IPP_JSTATE_COMPLETED) return {std::nullopt, true};
  if (cancelTaken || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) return {std::nullopt, false, true};
  return {std::nullopt, false, false, true};
}

// Withdraws a job whose document the printer was being sent: the half-sent
// request goes with its connection, so the printer gets no more of it than
// it has read, and the job is cancelled over a connection of its own.
// With `ended`, how that ended, once the printer has said how the job
// stands.
void withdrawJob(DeviceSession& session, cups_dest_t* dest, const std::string& printerName, int jobId,
                 PrintService::Outcome* ended = nullptr) {
  session.hangUp();
  if (ended) *ended = endOfWithdrawn(false, std::nullopt);
  DeviceSession again(dest);
  if (!again.ready()) {
    QLOG_WARN("cannot cancel job {} on {}: {}", jobId, printerName, lastError("cannot reach it"));
    return;
  }
  const bool taken = cancelOnPrinter(again, dest, printerName, jobId);
  if (!ended) return;
  const std::string uri = again.printerUri();
  const auto job = uri.empty() ? std::nullopt : jobState(again, uri, jobId);
  QLOG_INFO("job {} on {} after its cancel: {}", jobId, printerName,
            job ? ippEnumString("job-state", job->state) : "the printer does not say");
  *ended = endOfWithdrawn(taken, job);
}
}  // namespace

void PrintService::Submission::cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  woken_.notify_all();
}

bool PrintService::Submission::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool PrintService::Submission::pause(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return !woken_.wait_for(lock, wait, [this] { return cancelled_; });
}

std::vector<PrintService::Destination> PrintService::destinations() {
  std::vector<Destination> found;
  cupsEnumDests(CUPS_DEST_FLAGS_NONE, kBrowseMillis, nullptr, 0, 0, collect, &found);
  std::stable_sort(found.begin(), found.end(), [](const Destination& a, const Destination& b) {
    return a.isDefault != b.isDefault ? a.isDefault : a.name < b.name;
  });
  if (auto uri = env::text(kPrinterUriVariable)) {
    // Named by where it is, without the scheme.
    std::string name = *uri;
    if (auto scheme = name.find("://"); scheme != std::string::npos) name = name.substr(scheme + 3);
    if (auto* dest = cupsGetDestWithURI(name.c_str(), uri->c_str())) {
      found.insert(found.begin(), {name, false, adopt(dest)});
    } else {
      QLOG_WARN("{} is not a printer URI: {}", kPrinterUriVariable, *uri);
    }
  }
  return found;
}

std::vector<std::shared_ptr<PrintPaper>> PrintService::media(const Destination& destination, std::string* error) {
  std::vector<std::shared_ptr<PrintPaper>> papers;
  DeviceSession session(destination.dest.get());
  if (!session.ready()) {
    if (error) *error = lastError("cannot reach " + destination.name);
    return papers;
  }
  // The keywords the printer takes for "media". The entries of its media
  // list have names of their own ("iso_dl_110x220mm_by-pass-tray"), which
  // the printer refuses as a media keyword: they only size a keyword that
  // names no standard paper.
  ipp_attribute_t* supported =
      cupsFindDestSupported(session.http(), destination.dest.get(), session.info(), "media");
  const int count = supported ? ippGetCount(supported) : 0;
  for (int i = 0; i < count; ++i) {
    const char* keyword = ippGetString(supported, i, nullptr);
    if (!keyword || isSizeBound(keyword)) continue;
    const std::string name = keyword;
    if (std::any_of(papers.begin(), papers.end(), [&](const auto& paper) { return paper->name() == name; })) continue;
    std::optional<Size> size;
    if (const pwg_media_t* standard = pwgMediaForPWG(keyword)) {
      size = Size{standard->width * kPointsPerHundredthMillimetre, standard->length * kPointsPerHundredthMillimetre};
    } else if (cups_size_t listed{}; cupsGetDestMediaByName(session.http(), destination.dest.get(), session.info(),
                                                            keyword, CUPS_MEDIA_FLAGS_DEFAULT, &listed)) {
      size = Size{listed.width * kPointsPerHundredthMillimetre, listed.length * kPointsPerHundredthMillimetre};
    }
    if (!size || size->width <= 0 || size->height <= 0) {
      QLOG_INFO("{} lists the paper {} without a size", destination.name, name);
      continue;
    }
    papers.push_back(std::make_shared<PrintPaper>(name, *size));
  }
  return papers;
}

std::shared_ptr<PrintService::Submission> PrintService::submit(Destination destination, Job job,
                                                               PrintingItems documents, Completion completion) {
  auto submission = std::make_shared<Submission>();
  dispatch::global([submission, destination = std::move(destination), job = std::move(job),
                    documents = std::move(documents), completion = std::move(completion)] {
    Outcome outcome{std::nullopt, true};
    for (const auto& document : documents) {
      Outcome one = submitOne(destination, job, *document, *submission);
      outcome.printed = outcome.printed && one.printed;
      if ((outcome.error = one.error) || (outcome.cancelled = one.cancelled) ||
          (outcome.unconfirmed = one.unconfirmed)) {
        break;
      }
    }
    if (outcome.error || outcome.unconfirmed) outcome.printed = false;
    dispatch::main([submission, completion, outcome]() mutable {
      // A cancel heard after the worker ended still makes it a cancelled
      // submission: nothing is said of it. Not so for a job the printer
      // has whole: how it ended is told.
      if (submission->cancelled() && !outcome.printed && !outcome.unconfirmed) outcome = {std::nullopt, false, true};
      if (completion) completion(outcome);
    });
  });
  return submission;
}

PrintService::Outcome PrintService::submitOne(const Destination& destination, const Job& job,
                                              const PrintingItem& document, Submission& submission) {
  const Outcome cancelled{std::nullopt, false, true};
  if (submission.cancelled()) return cancelled;
  cups_dest_t* dest = destination.dest.get();
  DeviceSession session(dest, &submission);
  if (submission.cancelled()) return cancelled;
  if (!session.ready()) return {lastError("cannot reach " + destination.name)};

  cups_option_t* options = nullptr;
  int count = 0;
  if (!job.media.empty()) count = cupsAddOption("media", job.media.c_str(), count, &options);
  count = cupsAddOption("orientation-requested", job.landscape ? "4" : "3", count, &options);
  count = cupsAddOption("print-color-mode", job.color ? "color" : "monochrome", count, &options);

  std::optional<std::string> error;
  bool stopped = false;
  int jobId = 0;
  // Why a request failed: the printer stopped taking it, or what it said.
  const std::string stalled = destination.name + " stopped taking the job.";
  auto failure = [&](const std::string& doing) {
    return session.stalled() ? stalled : lastError(destination.name + doing);
  };
  // A printer without a queue of its own refuses a job while it prints the
  // previous one: it is asked again until it is free.
  ipp_status_t created = IPP_STATUS_ERROR_BUSY;
  for (auto wait = kBusyRetry; wait <= kBusyLimit; wait += kBusyRetry) {
    // Reaching the printer may have taken seconds.
    if ((stopped = submission.cancelled())) break;
    created = cupsCreateDestJob(session.http(), dest, session.info(), &jobId, job.name.c_str(), count, options);
    if (created != IPP_STATUS_ERROR_BUSY) break;
    if ((stopped = !submission.pause(kBusyRetry))) break;
  }
  // A Cancel also ends the wait for the printer's answer.
  if (stopped || (created != IPP_STATUS_OK && (stopped = submission.cancelled()))) {
    QLOG_INFO("the job for {} was cancelled before the printer made it", destination.name);
  } else if (created != IPP_STATUS_OK) {
    error = failure(" refused the job");
  } else if ((stopped = submission.cancelled())) {
    cancelOnPrinter(session, dest, destination.name, jobId);
  } else {
    const bool started = cupsStartDestDocument(session.http(), dest, session.info(), jobId, job.name.c_str(),
                                               CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    const bool written = started && writeDocument(session, document, submission);
    // Finished also after a failed write, so the request is complete; not
    // after a Cancel or once the printer stopped taking it, when the
    // request stays half sent.
    const bool halfSent = submission.cancelled() || session.stalled();
    const auto answer = started && !halfSent ? finishDocument(session) : std::nullopt;
    const bool finished = answer && *answer <= IPP_STATUS_OK_EVENTS_COMPLETE;
    submission.setAtPrinter(false);
    if (answer) session.endsInOrder();
    if (!answer && session.atPrinter()) {
      cupsFreeOptions(count, options);
      // The printer has the whole document: it is never told as failed.
      if (submission.cancelled()) {
        Outcome ended;
        withdrawJob(session, dest, destination.name, jobId, &ended);
        return ended;
      }
      QLOG_WARN("{} took the whole of job {} and went away without answering: {}", destination.name, jobId,
                lastError("no answer"));
      return {std::nullopt, false, false, true};
    }
    if (!finished && (submission.cancelled() || session.stalled())) {
      // Cancelled or stalled before the printer answered for the whole
      // document: it must never print what it has of it.
      if (!(stopped = submission.cancelled())) error = stalled;
      withdrawJob(session, dest, destination.name, jobId);
      jobId = 0;
    } else if (!started) {
      error = failure(" refused the document");
    } else if (!answer) {
      error = destination.name + " did not take the document: no answer";
    } else if (!written || !finished) {
      error = failure(" did not take the document");
    }
  }
  if (error && jobId > 0) cancelOnPrinter(session, dest, destination.name, jobId);
  cupsFreeOptions(count, options);
  if (stopped) return cancelled;
  if (error) return {error};
  QLOG_INFO("{} accepted \"{}\" as job {}", destination.name, job.name, jobId);
  return followJob(session, dest, destination.name, jobId, submission);
}

}  // namespace quorlane::ui
