#include "core/util/NamedFileProblem.h"

#include <cstdio>
#include <initializer_list>

#include "platform/foundation/Localization.h"

namespace quorlane {

namespace {

// The text of `key` with its placeholders filled by `values` in order; a
// value that itself holds a placeholder is never filled again.
std::string naming(const std::string& key, std::initializer_list<std::string> values) {
  std::string text = localized(key);
  size_t from = 0;
  for (const auto& value : values) {
    const size_t at = text.find("%@", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}

}  // namespace

std::string NamedFileProblem::doesNotExist(const std::string& name) {
  return naming("document.does-not-exist", {name});
}

std::string NamedFileProblem::notAFile(const std::string& name) { return naming("document.not-a-file", {name}); }

std::string NamedFileProblem::nothingWritten(const std::string& name, double seconds) {
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", seconds);
  return naming("document.pipe-silent", {name, shown});
}

}  // namespace quorlane
