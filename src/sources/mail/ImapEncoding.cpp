/*
 * Maps the charset names that mail carries onto a fixed list of encodings and turns bytes in them
 * into UTF-8. A name is cut down to its lower-case letters and digits and looked up in a map built
 * once from the rows; each row's value indexes the encoding list, whose entries name an iconv
 * converter, an ICU converter or neither. decode tries iconv first, then ICU, and gives nothing
 * when neither is named. decodeNamed also hands an unlisted but well-formed name straight to
 * iconv, and uses UTF-8 for a name it cannot place. decodeLossy is the fallback that turns any
 * bytes into UTF-8, putting a replacement character wherever a byte is not UTF-8.
 */
#include "sources/mail/ImapEncoding.h"

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/TextCase.h"
#include "sources/mail/MailText.h"

namespace quorlane {

namespace {

// Every encoding a table row can name, in the order the rows group them.
constexpr ImapEncoding::Encoding kEncodings[] = {
    {"Mac OS Roman", "MACINTOSH", nullptr},
    {"Windows-1252", "CP1252", nullptr},
    {"ISO 8859-1", "ISO-8859-1", nullptr},
    {"NeXTSTEP Latin", nullptr, nullptr},
    {"US-ASCII", "ASCII", nullptr},
    {"UTF-16", "UTF-16", nullptr},
    {"UTF-8", "UTF-8", nullptr},
    {"Mac Japanese", nullptr, nullptr},
    {"Mac Traditional Chinese", nullptr, nullptr},
    {"Mac Korean", nullptr, nullptr},
    {"Mac Arabic", nullptr, nullptr},
    {"Mac Hebrew", nullptr, nullptr},
    {"Mac Greek", nullptr, "x-mac-greek"},
    {"Mac Cyrillic", "MAC-CYRILLIC", nullptr},
    {"Mac Devanagari", nullptr, nullptr},
    {"Mac Gurmukhi", nullptr, nullptr},
    {"Mac Gujarati", nullptr, nullptr},
    {"Mac Thai", nullptr, nullptr},
    {"Mac Simplified Chinese", nullptr, nullptr},
    {"Mac Tibetan", nullptr, nullptr},
    {"Mac Central European Roman", "MAC-CENTRALEUROPE", nullptr},
    {"Mac Symbol", nullptr, nullptr},
    {"Mac Dingbats", nullptr, nullptr},
    {"Mac Turkish", nullptr, "x-mac-turkish"},
    {"Mac Croatian", nullptr, nullptr},
    {"Mac Icelandic", "MAC-IS", nullptr},
    {"Mac Romanian", nullptr, nullptr},
    {"Mac Farsi", nullptr, nullptr},
    {"Mac VT100", nullptr, nullptr},
    {"ISO 8859-2", "ISO-8859-2", nullptr},
    {"ISO 8859-3", "ISO-8859-3", nullptr},
    {"ISO 8859-4", "ISO-8859-4", nullptr},
    {"ISO 8859-5", "ISO-8859-5", nullptr},
    {"ISO 8859-6", "ISO-8859-6", nullptr},
    {"ISO 8859-7", "ISO-8859-7", nullptr},
    {"ISO 8859-8", "ISO-8859-8", nullptr},
    {"ISO 8859-9", "ISO-8859-9", nullptr},
    {"ISO 8859-10", "ISO-8859-10", nullptr},
    {"ISO 8859-11", "ISO-8859-11", nullptr},
    {"ISO 8859-13", "ISO-8859-13", nullptr},
    {"ISO 8859-14", "ISO-8859-14", nullptr},
    {"ISO 8859-15", "ISO-8859-15", nullptr},
    {"ISO 8859-16", "ISO-8859-16", nullptr},
    {"IBM code page 437", "CP437", nullptr},
    {"IBM code page 737", "CP737", nullptr},
    {"IBM code page 775", "CP775", nullptr},
    {"IBM code page 850", "CP850", nullptr},
    {"IBM code page 852", "CP852", nullptr},
    {"IBM code page 857", "CP857", nullptr},
    {"IBM code page 861", "CP861", nullptr},
    {"IBM code page 864", "CP864", nullptr},
    {"IBM code page 866", "CP866", nullptr},
    {"IBM code page 869", "CP869", nullptr},
    {"code page 874 (Thai)", "CP874", nullptr},
    {"code page 932 (Japanese)", "CP932", nullptr},
    {"code page 950 (Traditional Chinese)", "CP950", nullptr},
    {"Windows-1250", "CP1250", nullptr},
    {"Windows-1251", "CP1251", nullptr},
    {"Windows-1253", "CP1253", nullptr},
    {"Windows-1254", "CP1254", nullptr},
    {"Windows-1255", "CP1255", nullptr},
    {"Windows-1256", "CP1256", nullptr},
    {"Windows-1257", "CP1257", nullptr},
    {"Korean Johab", "JOHAB", nullptr},
    {"Windows-1258", "CP1258", nullptr},
    {"JIS X 0201", nullptr, nullptr},
    {"JIS X 0208-1983", nullptr, nullptr},
    {"JIS X 0208-1990", nullptr, nullptr},
    {"JIS X 0212-1990", nullptr, nullptr},
    {"JIS C 6226-1978", nullptr, nullptr},
    {"Shift_JIS X 0213", "SHIFT_JISX0213", nullptr},
    {"GB 18030", "GB18030", nullptr},
    {"ISO-2022-JP", "ISO-2022-JP", nullptr},
    {"ISO-2022-JP-2", "ISO-2022-JP-2", nullptr},
    {"ISO-2022-JP-1", nullptr, "ISO-2022-JP-1"},
    {"ISO-2022-JP-3", "ISO-2022-JP-3", nullptr},
    {"ISO-2022-CN", "ISO-2022-CN", nullptr},
    {"ISO-2022-CN-EXT", "ISO-2022-CN-EXT", nullptr},
    {"ISO-2022-KR", "ISO-2022-KR", nullptr},
    {"EUC-JP", "EUC-JP", nullptr},
    {"KOI8-R", "KOI8-R", nullptr},
    {"Mac Roman Latin-1 variant", nullptr, nullptr},
    {"HZ-GB-2312", nullptr, "HZ-GB-2312"},
    {"Big5-HKSCS", "BIG5-HKSCS", nullptr},
    {"KOI8-U", "KOI8-U", nullptr},
    {"EBCDIC code page 037", "CP037", nullptr},
};

// The values count up from zero in the order of kEncodings, and encoding() uses a value as an
// index into that list. An encoding added to one list must go in at the same position in the
// other, or every later row names the wrong converter.
enum : ImapEncoding::StringEncoding {
  MacRoman, Win1252, Latin1, NextStep, Ascii, Utf16, Utf8, MacJapanese, MacTradChinese, MacKorean, MacArabic,
  MacHebrew, MacGreek, MacCyrillic, MacDevanagari, MacGurmukhi, MacGujarati, MacThai, MacSimpChinese, MacTibetan,
  MacCentralEurRoman, MacSymbol, MacDingbats, MacTurkish, MacCroatian, MacIcelandic, MacRomanian, MacFarsi,
  MacVT100, Iso2, Iso3, Iso4, Iso5, Iso6, Iso7, Iso8, Iso9, Iso10, Iso11, Iso13, Iso14, Iso15, Iso16, Cp437, Cp737,
  Cp775, Cp850, Cp852, Cp857, Cp861, Cp864, Cp866, Cp869, Cp874, Cp932, Cp950, Win1250, Win1251, Win1253, Win1254,
  Win1255, Win1256, Win1257, Johab, Win1258, JisX0201, JisX0208_1983, JisX0208_1990, JisX0212, JisC6226,
  ShiftJisX0213, Gb18030, Iso2022Jp, Iso2022Jp2, Iso2022Jp1, Iso2022Jp3, Iso2022Cn, Iso2022CnExt, Iso2022Kr, EucJp,
  Koi8R, MacRomanLatin1, HzGb2312, Big5Hkscs, Koi8U, Ebcdic037
};

// Several spellings can name one encoding. Because keys keep only letters and digits in lower
// case, a row written "ISO-8859-1" also matches "iso_8859-1" and "ISO8859 1", since all of them
// reduce to "iso88591".
constexpr ImapEncoding::Row kRows[] = {
    {"macintosh", MacRoman}, {"csmacintosh", MacRoman}, {"mac", MacRoman}, {"xmacroman", MacRoman},
    {"windows-1252", Win1252}, {"winlatin1", Win1252}, {"xansi", Win1252},
    {"ISO-8859-1", Latin1}, {"88591", Latin1}, {"cp819", Latin1}, {"csisolatin1", Latin1}, {"ibm819", Latin1},
    {"iso885911987", Latin1}, {"isoir100", Latin1}, {"l1", Latin1}, {"latin1", Latin1},
    {"x-nextstep", NextStep},
    {"US-ASCII", Ascii}, {"ansix341968", Ascii}, {"ansix341986", Ascii}, {"ascii", Ascii}, {"cp367", Ascii},
    {"csascii", Ascii}, {"ibm367", Ascii}, {"iso646irv1991", Ascii}, {"iso646us", Ascii}, {"isoir6", Ascii},
    {"isoir6us", Ascii}, {"us", Ascii},
    {"ISO-10646-UCS-2", Utf16}, {"csunicode", Utf16}, {"ucs2", Utf16}, {"unicode", Utf16}, {"utf16", Utf16},
    {"UTF-16BE", Utf16}, {"unicodefffe", Utf16}, {"UTF-16LE", Utf16}, {"unicodefeff", Utf16},
    {"UTF-8", Utf8}, {"unicode11utf8", Utf8}, {"unicode20utf8", Utf8}, {"xunicode20utf8", Utf8},
    {"x-mac-japanese", MacJapanese},
    {"x-mac-chinesetrad", MacTradChinese}, {"xmactradchinese", MacTradChinese},
    {"x-mac-korean", MacKorean},
    {"x-mac-arabic", MacArabic},
    {"x-mac-hebrew", MacHebrew},
    {"x-mac-greek", MacGreek},
    {"x-mac-cyrillic", MacCyrillic}, {"xmacukrainian", MacCyrillic},
    {"x-mac-devanagari", MacDevanagari},
    {"x-mac-gurmukhi", MacGurmukhi},
    {"x-mac-gujarati", MacGujarati},
    {"x-mac-thai", MacThai},
    {"x-mac-chinesesimp", MacSimpChinese}, {"xmacsimpchinese", MacSimpChinese},
    {"x-mac-tibetan", MacTibetan},
    {"x-mac-centraleurroman", MacCentralEurRoman}, {"xmacce", MacCentralEurRoman},
    {"x-mac-symbol", MacSymbol},
    {"x-mac-dingbats", MacDingbats},
    {"x-mac-turkish", MacTurkish},
    {"x-mac-croatian", MacCroatian},
    {"x-mac-icelandic", MacIcelandic},
    {"x-mac-romanian", MacRomanian},
    {"x-mac-farsi", MacFarsi},
    {"x-mac-vt100", MacVT100},
    {"ISO-8859-2", Iso2}, {"csisolatin2", Iso2}, {"iso885921987", Iso2}, {"isoir101", Iso2}, {"l2", Iso2},
    {"latin2", Iso2},
    {"ISO-8859-3", Iso3}, {"csisolatin3", Iso3}, {"iso885931988", Iso3}, {"isoir109", Iso3}, {"l3", Iso3},
    {"latin3", Iso3},
    {"ISO-8859-4", Iso4}, {"csisolatin4", Iso4}, {"iso885941988", Iso4}, {"isoir110", Iso4}, {"l4", Iso4},
    {"latin4", Iso4},
    {"ISO-8859-5", Iso5}, {"csisolatincyrillic", Iso5}, {"cyrillic", Iso5}, {"iso885951988", Iso5},
    {"isoir144", Iso5},
    {"ISO-8859-6", Iso6}, {"arabic", Iso6}, {"asmo708", Iso6}, {"csisolatinarabic", Iso6}, {"ecma114", Iso6},
    {"iso885961987", Iso6}, {"isoir127", Iso6},
    {"ISO-8859-7", Iso7}, {"csisolatingreek", Iso7}, {"ecma118", Iso7}, {"elot928", Iso7}, {"greek", Iso7},
    {"greek8", Iso7}, {"iso885971987", Iso7}, {"isoir126", Iso7},
    {"ISO-8859-8-I", Iso8}, {"csiso88598i", Iso8}, {"logical", Iso8}, {"ISO-8859-8-E", Iso8},
    {"csiso88598e", Iso8}, {"csisolatinhebrew", Iso8}, {"dos862", Iso8}, {"hebrew", Iso8}, {"iso88598", Iso8},
    {"iso885981988", Iso8}, {"isoir138", Iso8}, {"visual", Iso8},
    {"ISO-8859-9", Iso9}, {"csisolatin5", Iso9}, {"iso885991989", Iso9}, {"isoir148", Iso9}, {"l5", Iso9},
    {"latin5", Iso9},
    {"ISO-8859-10", Iso10}, {"csisolatin6", Iso10}, {"iso8859101992", Iso10}, {"isoir157", Iso10}, {"l6", Iso10},
    {"latin6", Iso10},
    {"ISO-8859-11", Iso11},
    {"ISO-8859-13", Iso13},
    {"ISO-8859-14", Iso14}, {"iso8859141998", Iso14}, {"isoceltic", Iso14}, {"isoir199", Iso14}, {"l8", Iso14},
    {"latin8", Iso14},
    {"ISO-8859-15", Iso15}, {"csisolatin9", Iso15}, {"l9", Iso15}, {"latin9", Iso15},
    {"ISO-8859-16", Iso16}, {"iso8859162001", Iso16}, {"isoir226", Iso16}, {"l10", Iso16}, {"latin10", Iso16},
    {"cp437", Cp437}, {"437", Cp437}, {"cspc8codepage437", Cp437}, {"ibm437", Cp437},
    {"cp737", Cp737}, {"ibm737", Cp737},
    {"cp500", Cp775}, {"cp775", Cp775}, {"csibm500", Cp775}, {"cspc775baltic", Cp775}, {"ebcdiccpbe", Cp775},
    {"ebcdiccpch", Cp775}, {"ibm500", Cp775}, {"ibm775", Cp775},
    {"cp850", Cp850}, {"850", Cp850}, {"cspc850multilingual", Cp850}, {"ibm850", Cp850},
    {"cp852", Cp852}, {"852", Cp852}, {"cspcp852", Cp852}, {"ibm852", Cp852},
    {"cp857", Cp857}, {"857", Cp857}, {"csibm857", Cp857}, {"ibm857", Cp857},
    {"cp861", Cp861}, {"861", Cp861}, {"cpis", Cp861}, {"csibm861", Cp861}, {"ibm861", Cp861},
    {"cp864", Cp864}, {"csibm864", Cp864}, {"dos720", Cp864}, {"ibm864", Cp864},
    {"cp866", Cp866}, {"866", Cp866}, {"csibm866", Cp866}, {"ibm866", Cp866},
    {"cp869", Cp869}, {"869", Cp869}, {"cpgr", Cp869}, {"csibm869", Cp869}, {"ibm869", Cp869},
    {"cp874", Cp874}, {"dos874", Cp874}, {"tis620", Cp874}, {"windows874", Cp874},
    {"cp932", Cp932}, {"cswindows31j", Cp932}, {"windows31j", Cp932}, {"xmscp932", Cp932},
    {"cp950", Cp950},
    {"windows-1250", Win1250}, {"winlatin2", Win1250}, {"xcp1250", Win1250},
    {"windows-1251", Win1251}, {"wincyrillic", Win1251}, {"xcp1251", Win1251},
    {"windows-1253", Win1253}, {"wingreek", Win1253},
    {"windows-1254", Win1254}, {"winturkish", Win1254},
    {"windows-1255", Win1255}, {"winhebrew", Win1255},
    {"windows-1256", Win1256}, {"cp1256", Win1256}, {"winarabic", Win1256},
    {"windows-1257", Win1257}, {"winbaltic", Win1257},
    {"johab", Johab},
    {"windows-1258", Win1258}, {"winvietnamese", Win1258},
    {"JIS_X0201", JisX0201}, {"cshalfwidthkatakana", JisX0201}, {"x0201", JisX0201},
    {"JIS_X0208-1983", JisX0208_1983}, {"csiso87jisx0208", JisX0208_1983}, {"isoir87", JisX0208_1983},
    {"jisc62261983", JisX0208_1983}, {"x0208", JisX0208_1983},
    {"JIS_X0208-1990", JisX0208_1990},
    {"JIS_X0212-1990", JisX0212}, {"csiso159jisx02121990", JisX0212}, {"isoir159", JisX0212}, {"x0212", JisX0212},
    {"JIS_C6226-1978", JisC6226}, {"csiso42jisc62261978", JisC6226}, {"isoir42", JisC6226},
    {"Shift_JIS_X0213-2000", ShiftJisX0213},
    {"GB18030", Gb18030},
    {"ISO-2022-JP", Iso2022Jp}, {"csiso2022jp", Iso2022Jp}, {"jis7", Iso2022Jp},
    {"ISO-2022-JP-2", Iso2022Jp2}, {"csiso2022jp2", Iso2022Jp2},
    {"ISO-2022-JP-1", Iso2022Jp1},
    {"ISO-2022-JP-3", Iso2022Jp3},
    {"ISO-2022-CN", Iso2022Cn},
    {"ISO-2022-CN-EXT", Iso2022CnExt},
    {"ISO-2022-KR", Iso2022Kr}, {"csiso2022kr", Iso2022Kr},
    {"EUC-JP", EucJp}, {"cseucpkdfmtjapanese", EucJp}, {"extendedunixcodepackedformatforjapanese", EucJp},
    {"xeuc", EucJp}, {"xeucjp", EucJp},
    {"KOI8-R", Koi8R}, {"cskoi8r", Koi8R}, {"koi", Koi8R}, {"koi8", Koi8R},
    {"x-mac-roman-latin1", MacRomanLatin1},
    {"HZ-GB-2312", HzGb2312},
    {"Big5-HKSCS", Big5Hkscs},
    {"KOI8-U", Koi8U},
    {"cp037", Ebcdic037}, {"csibm037", Ebcdic037}, {"ebcdiccpca", Ebcdic037}, {"ebcdiccpnl", Ebcdic037},
    {"ebcdiccpus", Ebcdic037}, {"ebcdiccpwt", Ebcdic037}, {"ibm037", Ebcdic037},
};

// The letters and digits of a name in lower case: the key every spelling of
// one name shares.
std::string looseKey(std::string_view name) {
  // For example, "UTF-8", "utf_8" and "Utf 8" all give "utf8"; spaces, dashes, underscores and
  // dots are dropped rather than replaced.
  std::string key;
  for (unsigned char c : name) {
    // The cast to unsigned char keeps isalnum defined for bytes of 0x80 and above, which a header
    // may carry.
    if (std::isalnum(c)) key.push_back(lowercase(static_cast<char>(c)));
  }
  return key;
}

// The map is built on the first call; a function-local static is initialised once, even with
// several threads. It is allocated with new and never deleted, so it stays usable during static
// destruction. When two rows reduce to the same key, emplace keeps the earlier row.
const std::unordered_map<std::string, ImapEncoding::StringEncoding>& lookup() {
  static const auto* map = [] {
    auto* built = new std::unordered_map<std::string, ImapEncoding::StringEncoding>;
    for (const auto& row : kRows) built->emplace(looseKey(row.name), row.encoding);
    return built;
  }();
  return *map;
}

// Converts the whole input or gives nothing: a failure leaves no partial text. The converter
// descriptor is closed on every path that opened one.
std::optional<std::string> decodeWithIconv(std::string_view bytes, const char* name) {
  iconv_t cd = iconv_open("UTF-8", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::vector<char> chunk(4096);
  auto* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  bool ok = true;
  // A final call with no input flushes the shift state of stateful encodings.
  for (bool flushing = false;;) {
    char* dst = chunk.data();
    size_t dstLeft = chunk.size();
    size_t result = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft) : iconv(cd, &in, &inLeft, &dst, &dstLeft);
    // Whatever iconv wrote into the chunk is kept before the result is checked, because E2BIG
    // still leaves converted bytes in the chunk.
    out.append(chunk.data(), chunk.size() - dstLeft);
    if (result == static_cast<size_t>(-1)) {
      // E2BIG only means the 4096-byte chunk is full. The input pointers have already moved on, so
      // the next pass continues where this one stopped, both while converting and while flushing.
      if (errno == E2BIG) continue;
      ok = false;  // an invalid or incomplete sequence
      break;
    }
    if (flushing) break;
    flushing = true;
  }
  iconv_close(cd);
  // The C library's UTF-8 reader lets code points past U+10FFFF through, so
  // what it hands back is checked like any other text from outside.
  if (!ok || !MailText::isValidUtf8(out)) return std::nullopt;
  return out;
}

// A name as mail writes one: letters, digits and - _ . : only. Anything else
// never reaches the converter, which takes "/" and suffixes as instructions.
bool plausibleCharsetName(std::string_view name) {
  return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
  });
}

// ICU is used for entries that iconv lacks. Any ICU error, from opening the converter to the final
// UTF-8 step, gives nothing, so a bad name and bad bytes look the same to the caller.
std::optional<std::string> decodeWithIcu(std::string_view bytes, const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Stop at the first invalid sequence instead of substituting it.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // This leaves room for 16 units plus two UTF-16 units per input byte: 10 bytes allow 36 units.
  // Output that would need more sets a buffer-overflow status, and the text is then rejected like
  // an invalid one.
  std::vector<UChar> units(bytes.size() * 2 + 16);
  int32_t count = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  // One UTF-16 unit becomes at most three UTF-8 bytes, and a surrogate pair takes four bytes for
  // two units, so count * 3 always suffices. The string is then trimmed to the length ICU reports.
  std::string out(static_cast<size_t>(count) * 3, '\0');
  int32_t length = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, units.data(), count, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

// This is the fallback for a missing name, an unlisted name and an index outside the list.
const ImapEncoding::StringEncoding ImapEncoding::kUTF8 = Utf8;

// For example, "utf-8" and "UTF8" compare equal, and so do "latin1" and "Latin-1".
bool ImapEncoding::namesEqual(std::string_view a, std::string_view b) { return looseKey(a) == looseKey(b); }

std::span<const ImapEncoding::Row> ImapEncoding::table() { return kRows; }
std::span<const ImapEncoding::Encoding> ImapEncoding::encodings() { return kEncodings; }

// A value not below the list's size gets the UTF-8 entry rather than a read past the array.
const ImapEncoding::Encoding& ImapEncoding::encoding(StringEncoding encoding) {
  return kEncodings[encoding < std::size(kEncodings) ? encoding : kUTF8];
}

// Unlike decodeNamed, this consults the table only: a name iconv would know but no row lists still
// yields UTF-8.
ImapEncoding::StringEncoding ImapEncoding::encodingFromName(std::optional<std::string_view> name) {
  if (!name) return kUTF8;
  auto found = lookup().find(looseKey(*name));
  return found == lookup().end() ? kUTF8 : found->second;
}

// When an entry names both converters, iconv wins. An entry that names neither always yields
// nothing: MacJapanese, for instance, has no converter, so its text never decodes here.
std::optional<std::string> ImapEncoding::decode(std::string_view bytes, StringEncoding which) {
  const auto& entry = encoding(which);
  if (entry.iconvName) return decodeWithIconv(bytes, entry.iconvName);
  if (entry.icuName) return decodeWithIcu(bytes, entry.icuName);
  return std::nullopt;
}

// The order matters. A listed name returns its converter's result even when that is nothing, with
// no retry as UTF-8. Only an unlisted name that iconv_open accepts goes to iconv, and one it
// rejects falls through to UTF-8.
std::optional<std::string> ImapEncoding::decodeNamed(std::string_view bytes, std::optional<std::string_view> name) {
  if (name) {
    if (auto found = lookup().find(looseKey(*name)); found != lookup().end()) return decode(bytes, found->second);
    if (plausibleCharsetName(*name)) {
      // The probe separates a name iconv does not know, which falls through to UTF-8, from bytes
      // it cannot convert, which give nothing from decodeWithIconv.
      iconv_t probe = iconv_open("UTF-8", std::string(*name).c_str());
      if (probe != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(probe);
        return decodeWithIconv(bytes, std::string(*name).c_str());
      }
    }
  }
  return decode(bytes, kUTF8);
}

// Views the bytes as characters without copying and applies the same name rules.
std::optional<std::string> ImapEncoding::decodeNamed(std::span<const uint8_t> bytes,
                                                     std::optional<std::string_view> name) {
  return decodeNamed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
}

// Never fails and gives one replacement per bad byte, so the good bytes after a bad one still come
// through. For example, C3 A9 41 is copied as it stands. C3 41 gives a replacement and then "A",
// because 41 is no continuation byte and only one byte is skipped.
std::string ImapEncoding::decodeLossy(std::span<const uint8_t> bytes) {
  // These are the three UTF-8 bytes of U+FFFD, the replacement character.
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  // The output is at least as long as the input, since each byte gives either itself or three
  // replacement bytes.
  out.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    uint8_t lead = bytes[at];
    // The lead byte's top bits give the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2,
    // 1110xxxx gives 3 and 11110xxx gives 4. A continuation byte or F8 and above gives 0, which
    // counts as invalid.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && at + length <= bytes.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (bytes[at + k] & 0xC0) == 0x80;
    if (valid && length > 1) {
      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
      std::string_view sequence(reinterpret_cast<const char*>(bytes.data() + at), length);
      // The shape check alone would let C0 80 through as a two-byte sequence. This check rejects
      // it, so C0 becomes a replacement, and the lone 80 that follows has length 0 and becomes a
      // second one.
      valid = MailText::isValidUtf8(sequence);
    }
    if (valid) {
      out.append(reinterpret_cast<const char*>(bytes.data() + at), length);
      at += length;
    } else {
      out.append(kReplacement);
      ++at;
    }
  }
  return out;
}

// Views the bytes as characters without copying, so both decode overloads share one path.
std::optional<std::string> ImapEncoding::decode(std::span<const uint8_t> bytes, StringEncoding which) {
  return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), which);
}

}  // namespace quorlane
