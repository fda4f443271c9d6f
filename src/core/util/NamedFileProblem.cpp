/*
 * Builds the localized messages about named files that cannot be read, filling each text's "%@"
 * placeholders in order with the given values.
 */
#include "core/util/NamedFileProblem.h"

#include <cstdio>
#include <initializer_list>

#include "platform/foundation/Localization.h"
#include "platform/graphics/ImageDecoder.h"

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
    // The search resumes past the inserted value, so a name that contains "%@" is left as it is.
    // Values beyond the placeholders are ignored.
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
  // "%g" keeps whole seconds free of decimals: 30 shows as "30" and 2.5 as "2.5".
  std::snprintf(shown, sizeof shown, "%g", seconds);
  return naming("document.pipe-silent", {name, shown});
}

std::string NamedFileProblem::pictureProblem(const std::string& decoderError) {
  if (decoderError != gfx::ImageDecoder::kTooLargeError) return localized("document.bad-image");
  std::string bound = std::to_string(gfx::Image::kMaxPixels);
  // Groups the digits in threes from the right: "1234567" gets a comma before index 4, then before
  // index 1, giving "1,234,567".
  for (size_t at = bound.size(); at > 3; at -= 3) bound.insert(at - 3, ",");
  return naming("document.image-too-large", {bound});
}

}  // namespace quorlane
