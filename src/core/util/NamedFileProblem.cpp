#include "core/util/NamedFileProblem.h"

#include "platform/foundation/Localization.h"

namespace quorlane {

namespace {

std::string naming(const std::string& key, const std::string& name) {
  std::string text = localized(key);
  if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

std::string NamedFileProblem::doesNotExist(const std::string& name) { return naming("document.does-not-exist", name); }

std::string NamedFileProblem::notAFile(const std::string& name) { return naming("document.not-a-file", name); }

}  // namespace quorlane
