#include "platform/web/OfficeConverter.h"

#include <glib.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/archive/ArchiveFile.h"

namespace quorlane::web {
namespace {

constexpr const char* kDefaultExecutable = "/usr/lib/libreoffice/program/soffice.bin";
// The exit status by which the office program asks its start-up script to
// run it again.
constexpr int kRestartRequest = 81;

// The one import filter per type: a file is read as what its name says or not
// at all, so random bytes never come out as a page of garbage text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kImportFilters = {{
    {"doc", "MS Word 97"},
    {"docx", "MS Word 2007 XML"},
    {"xls", "MS Excel 97"},
    {"xlsx", "Calc MS Excel 2007 XML"},
    {"ppt", "MS PowerPoint 97"},
    {"pptx", "Impress MS PowerPoint 2007 XML"},
    {"fodt", "OpenDocument Text Flat XML"},
    {"fods", "OpenDocument Spreadsheet Flat XML"},
}};

std::optional<std::string_view> importFilter(const std::string& type) {
  for (const auto& [known, filter] : kImportFilters) {
    if (known == type) return filter;
  }
  return std::nullopt;
}

// The office converter's folders in the system's temporary folder: its
// profiles and the work folder of each conversion.
constexpr const char* kOfficeProfilePrefix = "quorlane-office-profile";
constexpr const char* kOfficeWorkPrefix = "quorlane-office";

// The settings every conversion runs with. A document's links stay unfollowed
// (stealth mode: linked pictures print as their placeholders, and nothing in
// a document tells its author or a host of the local network that it was
// printed), and its macros never run.
constexpr std::string_view kProfileSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "</oor:items>\n";

// Office profiles no conversion uses at the moment; removed at program end.
class ProfilePool {
 public:
  static ProfilePool& shared() {
    static ProfilePool pool;
    return pool;
  }
  // An idle profile folder, or a new one; null when none can be made.
  std::unique_ptr<ScratchFolder> acquire() {
    if (!idle_.empty()) {
      auto folder = std::move(idle_.back());
      idle_.pop_back();
      return folder;
    }
    std::string error;
    auto folder = ScratchFolder::make(kOfficeProfilePrefix, &error);
    if (!folder) {
      QLOG_ERROR("office profile: {}", error);
      return nullptr;
    }
    // The office program keeps these settings when it fills the new profile.
    std::error_code created;
    std::filesystem::create_directory(folder->path() / "user", created);
    if (created || ArchiveFile::writeAtomically(folder->path() / "user" / "registrymodifications.xcu",
                                                Bytes(kProfileSettings.begin(), kProfileSettings.end()))) {
      QLOG_ERROR("cannot set up the office profile {}", folder->path().string());
      return nullptr;
    }
    return folder;
  }
  void release(std::unique_ptr<ScratchFolder> folder) { idle_.push_back(std::move(folder)); }

 private:
  std::vector<std::unique_ptr<ScratchFolder>> idle_;
};

std::string unreadable(const std::string& name) { return "\"" + name + "\" cannot be read as a document"; }

// Moves a file, across file systems when it must.
bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return true;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

}  // namespace

std::filesystem::path OfficeConverter::executablePath() {
  return env::text("QUORLANE_SOFFICE", kDefaultExecutable);
}

void OfficeConverter::removeLeftoverFolders() {
  const size_t removed =
      ScratchFolder::removeLeftovers(kOfficeProfilePrefix) + ScratchFolder::removeLeftovers(kOfficeWorkPrefix);
  if (removed > 0) QLOG_INFO("removed {} office converter folders of ended runs", removed);
}

bool OfficeConverter::canConvert(const std::string& type) { return importFilter(type).has_value(); }

std::unique_ptr<OfficeConverter> OfficeConverter::convert(const std::filesystem::path& input, const std::string& type,
                                                          const std::filesystem::path& outputFolder,
                                                          Completion completion, const std::string& outputFormat,
                                                          const std::string& documentName) {
  if (!completion) return nullptr;
  std::unique_ptr<OfficeConverter> converter(new OfficeConverter());
  converter->completion_ = std::move(completion);
  converter->documentName_ = documentName.empty() ? input.filename().string() : documentName;
  auto fail = [&converter](std::string message) {
    // Failures are reported like results: later, from the run loop.
    RunLoop::main().post([done = converter->completion_, message = std::move(message)] { done(Result{{}, message}); });
    converter->completion_ = nullptr;
    return std::move(converter);
  };
  auto filter = importFilter(type);
  std::error_code error;
  if (!filter) return fail("\"" + converter->documentName_ + "\" is no office document");
  if (!std::filesystem::is_regular_file(input, error)) return fail("\"" + converter->documentName_ + "\" is missing");

  std::string folderError;
  converter->workFolder_ = ScratchFolder::make(kOfficeWorkPrefix, &folderError);
  if (!converter->workFolder_) QLOG_ERROR("office work folder: {}", folderError);
  if (converter->workFolder_) converter->profile_ = ProfilePool::shared().acquire();
  if (!converter->profile_) return fail("No room for converting \"" + converter->documentName_ + "\"");
  const std::filesystem::path work = converter->workFolder_->path();
  const std::filesystem::path outbox = work / "out";
  const std::string extension = outputFormat.substr(0, outputFormat.find(':'));
  converter->expected_ = outbox / (input.stem().string() + "." + extension);
  std::filesystem::create_directories(outputFolder, error);
  converter->target_ = outputFolder / converter->expected_.filename();

  HelperProcess::Options& options = converter->options_;
  // An absolute path never reads as an option, whatever the file is called.
  options.argv = {executablePath().string(),
                  "-env:UserInstallation=file://" + converter->profile_->path().string(),
                  "--headless",
                  "--invisible",
                  "--norestore",
                  "--nologo",
                  "--nolockcheck",
                  "--nodefault",
                  "--infilter=" + std::string(*filter),
                  "--convert-to",
                  outputFormat,
                  "--outdir",
                  outbox.string(),
                  std::filesystem::absolute(input).string()};
  options.environment = {{"HOME", work.string()}, {"SAL_USE_VCLPLUGIN", "svp"}};
  options.output = work / "soffice.log";
  std::string startError;
  converter->process_ = HelperProcess::start(options, &startError);
  if (!converter->process_) {
    QLOG_ERROR("office converter: {}", startError);
    return fail("The office converter cannot be started (" + startError + ")");
  }
  converter->deadline_ = std::chrono::steady_clock::now() + kTimeLimit;
  // Real time, not the program's clock: this waits for another process.
  converter->ticker_ = g_timeout_source_new(50);
  g_source_set_callback(converter->ticker_, &OfficeConverter::onTick, converter.get(), nullptr);
  g_source_attach(converter->ticker_, RunLoop::main().context());
  QLOG_INFO("converting {} as {}", converter->documentName_, *filter);
  return converter;
}

OfficeConverter::~OfficeConverter() {
  cancel();
  if (profile_) ProfilePool::shared().release(std::move(profile_));
}

void OfficeConverter::cancel() {
  completion_ = nullptr;
  if (ticker_) {
    g_source_destroy(ticker_);
    g_source_unref(ticker_);
    ticker_ = nullptr;
  }
  if (process_) process_->kill();
}

int OfficeConverter::onTick(void* self) {
  auto* converter = static_cast<OfficeConverter*>(self);
  auto status = converter->process_->poll();
  if (status == kRestartRequest && !converter->restarted_) {
    // A fresh profile is set up by a first run that asks to be run again.
    converter->restarted_ = true;
    std::string error;
    converter->process_ = HelperProcess::start(converter->options_, &error);
    if (converter->process_) return G_SOURCE_CONTINUE;
    converter->finish(Result{{}, "The office converter cannot be started (" + error + ")"});
    return G_SOURCE_REMOVE;
  }
  if (!status) {
    if (std::chrono::steady_clock::now() < converter->deadline_) return G_SOURCE_CONTINUE;
    converter->process_->kill();
    converter->finish(Result{{}, "Converting \"" + converter->documentName_ + "\" took too long"});
    return G_SOURCE_REMOVE;
  }
  // The office program ends with 0 even when it could not read the file: the
  // written file is the only sign of success.
  std::error_code error;
  if (!std::filesystem::is_regular_file(converter->expected_, error) ||
      std::filesystem::file_size(converter->expected_, error) == 0) {
    QLOG_WARN("office conversion of {} wrote nothing (exit status {})", converter->documentName_, *status);
    converter->finish(Result{{}, unreadable(converter->documentName_)});
  } else if (!moveFile(converter->expected_, converter->target_)) {
    converter->finish(Result{{}, "The converted \"" + converter->documentName_ + "\" cannot be stored"});
  } else {
    converter->finish(Result{converter->target_, std::nullopt});
  }
  return G_SOURCE_REMOVE;
}

void OfficeConverter::finish(Result result) {
  // The source ends with this tick; the completion may destroy us.
  if (ticker_) {
    g_source_unref(ticker_);
    ticker_ = nullptr;
  }
  if (auto completion = std::exchange(completion_, nullptr)) completion(result);
}

}  // namespace quorlane::web
