#pragma once
// The HTTP library is opened on its first use instead of with the program:
// it brings TLS, Kerberos, LDAP and SSH libraries whose loading and
// constructors every start would otherwise wait for before main().

namespace quorlane {

// Starts opening and setting up the HTTP library on a thread of its own, so
// a launch that sends its first request soon finds it ready without having
// waited for it.
void openHttpLibraryInBackground();

}  // namespace quorlane
