#pragma once
// The lines of a `quorlane --script` that set up the mail account against
// the test server by tapping each field and typing into it, as a user does.

#include <cstdint>
#include <string>

#include "DovecotPeer.h"

namespace quorlane::test {

// `text` as one quoted word of a script line.
inline std::string quoted(const std::string& text) {
  std::string word = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') word += '\\';
    word += c;
  }
  return word + "\"";
}

// Taps the field that shows `placeholder` and types `text` into it, as a
// finger and the keyboard do; a field that shows what it holds must show it.
inline std::string typeInto(const std::string& placeholder, const std::string& text, bool shown = true) {
  return "tap " + quoted(placeholder) + "\ntype " + quoted(text) + "\n" +
         (shown ? "expect " + quoted(text) + "\n" : "");
}

// On the phone the set-up form opens from the prompt; on the tablet it
// opens beside the list at once. A hint comes up the first time. The
// account is on the implicit TLS port with "SSL", or on the plain port
// (`plainPort`) with the security the form starts with.
inline std::string mailSetupScript(uint16_t plainPort, bool tablet, bool implicitTls = true) {
  std::string port = std::to_string(implicitTls ? kImplicitTlsPort : plainPort);
  return std::string("tap \"E-mail\"\nwait 1\n") +
         (tablet ? "" : "tap \"Tap here to set up your e-mail account\"\nwait 1\n") +
         "answer \"OK\"\n"
         "tap \"Show advanced settings\"\nwait 1\n" +
         typeInto("user", kMailUser) + typeInto("password", kMailPassword, false) +
         typeInto("imap.example.com", "localhost") + typeInto("143", port) +
         (implicitTls ? "tap \"Security\"\nwait 1\ntap \"SSL\"\nwait 1\nexpect \"SSL\"\n" : "") +
         "tap \"Verify\"\n"
         // The list of mailboxes comes back once the server has them.
         "await \"Tests\" 30\n";
}

}  // namespace quorlane::test
