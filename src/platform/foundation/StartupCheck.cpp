#include "platform/foundation/StartupCheck.h"

#include <filesystem>

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

std::optional<std::string> checkStartup() {
  std::error_code ec;
  auto resources = Paths::resources();
  if (!std::filesystem::is_directory(resources, ec)) {
    auto problem = "resource folder " + resources.string() + " is missing (set QUORLANE_RESOURCES)";
    QLOG_ERROR("{}", problem);
    return problem;
  }
  if (auto problem = Localization::shared().load()) return problem;
  if (auto problem = Paths::ensureDirectory(Paths::documents())) {
    auto text = "Documents folder unusable: " + *problem + " (set QUORLANE_DOCUMENTS)";
    QLOG_ERROR("{}", text);
    return text;
  }
  return std::nullopt;
}

}  // namespace quorlane
