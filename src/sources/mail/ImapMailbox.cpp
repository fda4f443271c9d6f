#include "sources/mail/ImapMailbox.h"

#include "core/util/Base64.h"
#include "sources/mail/MailText.h"

namespace quorlane {

std::string ImapMailbox::decodeName(std::string_view name) {
  std::string out;
  for (size_t at = 0; at < name.size(); ++at) {
    if (name[at] != '&') {
      out.push_back(name[at]);
      continue;
    }
    size_t end = name.find('-', at + 1);
    if (end == std::string_view::npos) {
      // An unterminated run is not a run: keep it as sent.
      out.append(name.substr(at));
      break;
    }
    std::string run(name.substr(at + 1, end - at - 1));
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
  return out;
}

}  // namespace quorlane
