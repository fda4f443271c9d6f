#include "platform/web/FileDownload.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/RunLoop.h"

namespace quorlane::web {

namespace {

// Writes all of `bytes`; false with errno set when the disk refuses.
bool writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= size_t(written);
  }
  return true;
}

}  // namespace

FileDownload::FileDownload(std::string requestId, std::optional<uint64_t> length, Send send,
                           std::function<void()> progress, Done done)
    : requestId_(std::move(requestId)),
      length_(length),
      send_(std::move(send)),
      progress_(std::move(progress)),
      done_(std::move(done)) {}

FileDownload::~FileDownload() {
  *alive_ = false;
  // Gone before its end: the engine lets go of the stream and the answer.
  if (done_) {
    if (!stream_.empty()) send_("IO.close", {{"handle", stream_}}, nullptr);
    send_("Fetch.failRequest", {{"requestId", requestId_}, {"errorReason", "Aborted"}}, nullptr);
  }
  if (fd_ >= 0) ::close(fd_);
}

void FileDownload::start() {
  std::string error;
  folder_ = ScratchFolder::make(kFolderPrefix, &error);
  if (folder_) {
    path_ = folder_->path() / "file";
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) error = path_.string() + ": " + std::strerror(errno);
  }
  std::weak_ptr<bool> alive = alive_;
  if (fd_ < 0) {
    RunLoop::main().post([this, alive, error] {
      if (auto flag = alive.lock(); flag && *flag) finish("no temporary file can be made: " + error);
    });
    return;
  }
  send_("Fetch.takeResponseBodyAsStream", {{"requestId", requestId_}}, [this, alive](const DevToolsReply& reply) {
    if (auto flag = alive.lock(); !flag || !*flag) return;
    stream_ = reply.result.value("stream", std::string());
    if (!reply.ok() || stream_.empty()) {
      finish(reply.error.value_or("the engine handed over no stream"));
      return;
    }
    readNext();
  });
}

void FileDownload::readNext() {
  std::weak_ptr<bool> alive = alive_;
  send_("IO.read", {{"handle", stream_}, {"size", kPiece}}, [this, alive](const DevToolsReply& reply) {
    if (auto flag = alive.lock(); !flag || !*flag) return;
    if (!reply.ok()) {
      finish(*reply.error);
      return;
    }
    progress_();
    const std::string data = reply.result.value("data", std::string());
    bool written = true;
    if (reply.result.value("base64Encoded", false)) {
      gsize size = 0;
      guchar* bytes = g_base64_decode(data.c_str(), &size);
      written = writeAll(fd_, bytes, size);
      received_ += size;
      g_free(bytes);
    } else {
      written = writeAll(fd_, reinterpret_cast<const uint8_t*>(data.data()), data.size());
      received_ += data.size();
    }
    if (!written) {
      finish(std::string("the file could not be written: ") + std::strerror(errno));
      return;
    }
    if (!reply.result.value("eof", false)) {
      readNext();
      return;
    }
    // The engine ends the stream of an answer the server cut off as if it
    // were whole.
    if (length_ && received_ != *length_) {
      finish("it ended after " + std::to_string(received_) + " of " + std::to_string(*length_) + " bytes");
      return;
    }
    if (::close(std::exchange(fd_, -1)) != 0) {
      finish(std::string("the file could not be written: ") + std::strerror(errno));
      return;
    }
    finish(std::nullopt);
  });
}

void FileDownload::finish(const std::optional<std::string>& error) {
  // The answer was read or failed: the engine ends it as a page.
  if (!stream_.empty()) send_("IO.close", {{"handle", std::exchange(stream_, {})}}, nullptr);
  send_("Fetch.failRequest", {{"requestId", requestId_}, {"errorReason", "Aborted"}}, nullptr);
  // The owner may let this download go from `done`: nothing here is touched
  // after it.
  Done done = std::exchange(done_, nullptr);
  done(error);
}

}  // namespace quorlane::web
