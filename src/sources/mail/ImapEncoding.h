#pragma once
// Character-set names as mail declares them ("charset" parameters, encoded
// words) mapped to the converter that turns the bytes into text. Names match
// loosely: only letters and digits count, in any case, so ISO-8859-1,
// iso_8859-1 and Latin1 all find their row.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorlane {

class ImapEncoding {
 public:
  // An index into the table of encodings.
  using StringEncoding = uint32_t;

  struct Encoding {
    const char* standardName;
    // Converter names: glibc's iconv first, ICU where glibc has none; both
    // null when nothing on this system decodes it.
    const char* iconvName;
    const char* icuName;
  };
  struct Row {
    const char* name;
    StringEncoding encoding;
  };

  static const StringEncoding kUTF8;

  // The encoding for the name; UTF-8 when the name is missing or unknown.
  static StringEncoding encodingFromName(std::optional<std::string_view> name);
  static const Encoding& encoding(StringEncoding encoding);
  // The bytes as UTF-8 text; none when they are not valid in the encoding or
  // the encoding cannot be decoded here.
  static std::optional<std::string> decode(std::span<const uint8_t> bytes, StringEncoding encoding);
  static std::optional<std::string> decode(std::string_view bytes, StringEncoding encoding);

  // The bytes as UTF-8 text in the named character set: a name of the table
  // gives its row's encoding, any other is asked of the system's converter
  // (iconv knows Shift_JIS, GBK, Big5, EUC-KR and many more); a name neither
  // knows, or none, reads as UTF-8. None when the bytes do not decode.
  static std::optional<std::string> decodeNamed(std::span<const uint8_t> bytes,
                                                std::optional<std::string_view> name);
  static std::optional<std::string> decodeNamed(std::string_view bytes, std::optional<std::string_view> name);
  // The bytes as UTF-8 with U+FFFD for every byte that is not part of a
  // valid UTF-8 sequence.
  static std::string decodeLossy(std::span<const uint8_t> bytes);

  // Whether two names are the same under the loose rule.
  static bool namesEqual(std::string_view a, std::string_view b);
  static std::span<const Row> table();
  static std::span<const Encoding> encodings();
};

}  // namespace quorlane
