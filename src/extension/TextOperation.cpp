/*
 * Saves shared text into the share folder as a .txt file named after its opening characters, and
 * reports any failure through delegateError.
 */
#include "extension/TextOperation.h"

#include "core/util/DirectoryManager.h"
#include "extension/SharedFileWriter.h"
#include "extension/SharedNames.h"

namespace quorlane {

void TextOperation::main() {
  if (isCancelled()) return;
  SharedItem item = loadItem();
  auto* text = std::get_if<std::string>(&item);
  if (!text) {
    // An item of another kind fails, while an empty item ends silently.
    if (!std::holds_alternative<std::monostate>(item)) delegateError(ExtensionError::couldNotSaveFile());
    return;
  }
  // The name uses at most 15 characters with line breaks trimmed, and becomes "Document" when it
  // would be empty or hidden.
  std::string base = SharedNames::fallback(SharedNames::trimLineBreaks(SharedNames::prefix(*text)));
  std::vector<uint8_t> bytes(text->begin(), text->end());
  std::string error;
  if (!SharedFileWriter::write(DirectoryManager::shareDirectoryPath(), base + ".txt", bytes, error)) {
    delegateError(ExtensionError::couldNotStore(base + ".txt", error));
  }
}

}  // namespace quorlane
