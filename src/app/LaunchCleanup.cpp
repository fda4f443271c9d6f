#include "app/LaunchCleanup.h"

#include <optional>
#include <string>
#include <system_error>

#include "core/util/InboxCopies.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DataFolders.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/web/Browser.h"
#include "platform/web/OfficeConverter.h"

namespace quorlane {

void LaunchCleanup::cleanUpAfterEarlierRuns() {
  emptyTemporaryFolder(Paths::temp());
  const size_t removed = AtomicFile::removeLeftovers(Paths::documents()) + AtomicFile::removeLeftovers(Paths::inbox());
  if (removed > 0) QLOG_INFO("removed {} unfinished files of ended runs", removed);
  const size_t copies = InboxCopies::removeCopiesOfEndedRuns(Paths::documents(), Paths::inbox());
  if (copies > 0) QLOG_INFO("removed {} Inbox copies of ended runs", copies);
  web::Browser::removeLeftoverProfiles();
  web::OfficeConverter::removeLeftoverFolders();
}

void LaunchCleanup::emptyTemporaryFolder(const std::filesystem::path& temp) {
  namespace fs = std::filesystem;
  const fs::path folder = temp.lexically_normal();
  auto holds = [&folder](const fs::path& other) { return DataFolders::contains(folder, other); };
  std::error_code error;
  const std::optional<std::string> home = env::text("HOME");
  if (!folder.is_absolute() || folder == folder.root_path() || holds(Paths::documents()) || holds(Paths::inbox()) ||
      holds(Paths::sharedContainer()) || (home && holds(*home)) || holds(fs::temp_directory_path(error))) {
    QLOG_WARN("the Temp folder {} holds more than this program's files: not emptied", folder.string());
    return;
  }
  if (DataFolders::contains(Paths::documents() / "Temp", folder)) {
    fs::remove_all(folder, error);
  } else {
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
  if (error && error != std::errc::no_such_file_or_directory) QLOG_INFO("Temp not emptied: {}", error.message());
}

}  // namespace quorlane
