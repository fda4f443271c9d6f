#include "sources/mail/ImapMailbox.h"

#include <algorithm>

#include "core/util/Base64.h"
#include "platform/foundation/Utf8.h"
#include "sources/mail/MailText.h"

namespace quorlane {

namespace {


// The Base64 characters of a run that hold `units` UTF-16 code units and
// more, in whole groups of three units: each unit gives at least one byte of
// UTF-8, and a surrogate pair cut at the end is past what is kept.
size_t base64ForUnits(size_t units) { return (units / 3 + 2) * 8; }

}  // namespace

std::string ImapMailbox::decodeName(std::string_view name) {
  std::string out;
  for (size_t at = 0; at < name.size() && out.size() <= kShownBytes; ++at) {
    if (name[at] != '&') {
      out.push_back(name[at]);
      continue;
    }
    size_t end = name.find('-', at + 1);
    if (end == std::string_view::npos) {
      // An unterminated run is not a run: keep it as sent.
      out.append(name.substr(at, kShownBytes + 1 - out.size()));
      break;
    }
    std::string run(name.substr(at + 1, std::min(end - at - 1, base64ForUnits(kShownBytes + 1 - out.size()))));
    at = end;
    if (run.empty()) {
      out.push_back('&');
      continue;
    }
    for (char& c : run) {
      if (c == ',') c = '/';
    }
    auto units = Base64::decodeBase64WithString(run);
    if (!units) continue;
    out += MailText::utf16BigEndianToUtf8(*units);
  }
  if (out.size() > kShownBytes) {
    out.resize(utf8CutLength(out, kShownBytes));
    out += kEllipsis;
  }
  return out;
}

}  // namespace quorlane
