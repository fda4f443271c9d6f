#pragma once
// Office documents (word-processor, spreadsheet and presentation files) to
// PDF through LibreOffice without a window. Each conversion runs its own
// office process with a private profile folder, so conversions never meet a
// user's office settings or each other. The profile's settings leave what a
// document links to (pictures, other files) unfetched and its macros off: a
// linked picture prints as its placeholder. The process is killed when the
// conversion is cancelled, outlasts its time limit or the converter goes.
//
// The program is found through QUORLANE_SOFFICE (default: the office binary
// itself under /usr/lib/libreoffice, not its start-up script, so the process
// we kill is the one converting). Main thread only.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ScratchFolder.h"
#include "platform/web/HelperProcess.h"

typedef struct _GSource GSource;

namespace quorlane::web {

class OfficeConverter {
 public:
  struct Result {
    std::filesystem::path output;  // the written file, when there is no error
    std::optional<std::string> error;
  };
  using Completion = std::function<void(const Result&)>;

  static std::filesystem::path executablePath();
  // Start-up: removes the profiles and work folders that killed runs left,
  // never those of a running program.
  static void removeLeftoverFolders();
  // Whether `type` (a lower-case extension) is a document this converter reads.
  static bool canConvert(const std::string& type);

  // Converts `input`, read strictly as a document of `type` ("doc", "docx",
  // "xls", "xlsx", "ppt", "pptx"), into `outputFormat` ("pdf", or "docx",
  // "xlsx", ... with LibreOffice's export filter after a colon) inside
  // `outputFolder`. `completion` runs once on the run loop, unless the
  // conversion is cancelled or destroyed first. Null, after calling nothing,
  // only when `completion` is empty. Errors name the document
  // `documentName`, by default the input's file name.
  static std::unique_ptr<OfficeConverter> convert(const std::filesystem::path& input, const std::string& type,
                                                  const std::filesystem::path& outputFolder, Completion completion,
                                                  const std::string& outputFormat = "pdf",
                                                  const std::string& documentName = {});
  ~OfficeConverter();
  OfficeConverter(const OfficeConverter&) = delete;
  OfficeConverter& operator=(const OfficeConverter&) = delete;

  // Stops the conversion; the completion is not called.
  void cancel();
  pid_t pid() const { return process_ ? process_->pid() : 0; }

  // How long one conversion may take before it is stopped.
  static constexpr std::chrono::seconds kTimeLimit{180};

 private:
  OfficeConverter() = default;
  static int onTick(void* self);
  void finish(Result result);

  std::optional<HelperProcess> process_;
  HelperProcess::Options options_;
  bool restarted_ = false;
  std::unique_ptr<ScratchFolder> workFolder_;  // the office program's output and log
  std::unique_ptr<ScratchFolder> profile_;     // lent by the pool of idle profiles
  std::filesystem::path expected_;  // what the office program writes
  std::filesystem::path target_;    // where the caller finds it
  std::string documentName_;
  std::chrono::steady_clock::time_point deadline_;
  Completion completion_;
  GSource* ticker_ = nullptr;
};

}  // namespace quorlane::web
