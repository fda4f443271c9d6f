/*
 * Runs the checks a program needs before it starts and answers its --version. checkStartup stops
 * at the first problem, in a fixed order: the resource folder, then the string table, then the
 * Documents folder. Only when all three pass does it protect the program's own folders.
 */
#include "platform/foundation/StartupCheck.h"

#include <cstdio>
#include <filesystem>

#include "platform/foundation/BundleInfo.h"
#include "platform/foundation/DataFolders.h"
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
  // The localization problem text is returned as it is, without the log line the other two checks
  // write.
  if (auto problem = Localization::shared().load()) return problem;
  if (auto problem = Paths::ensureDirectory(Paths::documents())) {
    auto text = "Documents folder unusable: " + *problem + " (set QUORLANE_DOCUMENTS)";
    QLOG_ERROR("{}", text);
    return text;
  }
  // Reached only after Documents exists, so it runs only once that folder is in place.
  DataFolders::protectOwnFolders();
  return std::nullopt;
}

int printVersion(const char* program) {
  auto& bundle = BundleInfo::shared();
  auto version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
  if (!version) {
    std::fprintf(stderr, "%s: the version is unknown: %s names none (set QUORLANE_RESOURCES)\n", program,
                 Paths::resource(BundleInfo::kFileName).c_str());
    return 1;
  }
  std::printf("%s %s (%s)\n", program, version->c_str(), bundle.stringForKey("CFBundleVersion").c_str());
  return 0;
}

}  // namespace quorlane
