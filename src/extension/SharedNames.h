#pragma once
// The names shared items are stored under, built from their content.

#include <optional>
#include <string>

namespace quorlane {

class SharedNames {
 public:
  // Characters a name is made from at most.
  static constexpr size_t kPrefixLength = 15;

  // The first kPrefixLength characters (not bytes) of UTF-8 text.
  static std::string prefix(const std::string& text);
  // The text up to its first line break.
  static std::string firstLine(const std::string& text);
  static std::string trimLineBreaks(const std::string& text);
  // `name` without "/" and "\".
  static std::string withoutSlashes(const std::string& name);
  // "Document" for a name that would otherwise be empty or hidden.
  static std::string fallback(const std::string& name);
  // The host of an http or https address, none for any other text.
  static std::optional<std::string> webHost(const std::string& text);
  // The name a PDF or office document a link led to is stored under: the one
  // its server suggested, else the last part of its address, else the host,
  // with the extension of its media type added when it has none of a
  // document. None when it is no such document (an archive, a program).
  static std::optional<std::string> linkedDocumentName(const std::string& url, const std::string& suggestedName,
                                                        const std::string& mediaType);
};

}  // namespace quorlane
