#pragma once
// The body of a document answer the engine would save as a file (a PDF, an
// office document), read from the engine's stream of it a piece at a time
// into a file of a scratch folder of its own, so that a file of any size
// takes the same memory. The answer must be paused at its headers. The folder
// is removed when the download goes, and by the next start after a killed
// run (Browser::removeLeftovers). Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/ScratchFolder.h"
#include "platform/web/DevToolsConnection.h"

namespace quorlane::web {

class FileDownload {
 public:
  // Sends a command to the page the answer belongs to.
  using Send = std::function<void(const std::string& method, nlohmann::json params, DevToolsConnection::ReplyHandler)>;
  // The error in words, or none once the whole body is in the file.
  using Done = std::function<void(const std::optional<std::string>& error)>;

  // The bytes one read asks the engine for. A read is answered once it has
  // them all (or the body ended), and each answer is progress: a small
  // piece keeps a slow download moving within the idle limit.
  static constexpr int kPiece = 64 << 10;
  // The scratch folders' names begin so.
  static constexpr const char* kFolderPrefix = "quorlane-download";

  // `length`: the bytes the server announced; a body that ends short of it
  // was cut off. `progress` runs whenever a piece arrives; `done` once,
  // unless the download goes first.
  FileDownload(std::string requestId, std::optional<uint64_t> length, Send send, std::function<void()> progress,
               Done done);
  ~FileDownload();
  FileDownload(const FileDownload&) = delete;
  FileDownload& operator=(const FileDownload&) = delete;

  void start();
  // The engine's stream, until it is read to its end or the download goes.
  const std::string& stream() const { return stream_; }
  // The file, empty until start() made it.
  const std::filesystem::path& path() const { return path_; }

 private:
  void readNext();
  void finish(const std::optional<std::string>& error);

  std::string requestId_;
  std::optional<uint64_t> length_;
  uint64_t received_ = 0;
  Send send_;
  std::function<void()> progress_;
  Done done_;
  std::string stream_;
  std::unique_ptr<ScratchFolder> folder_;
  std::filesystem::path path_;
  int fd_ = -1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorlane::web
