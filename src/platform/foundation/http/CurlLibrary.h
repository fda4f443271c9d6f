#pragma once
// The HTTP library is opened on its first use instead of with the program:
// it brings TLS, Kerberos, LDAP and SSH libraries whose loading and
// constructors every start would otherwise wait for before main().

#include <thread>

namespace quorlane {

// Opens and sets up the HTTP library on a thread of its own while it lives,
// so a launch that sends its first request soon finds it ready without
// having waited for it. It waits for that thread when it goes: a program
// that ends right after it started must not tear down what the thread is
// still setting up.
class HttpLibraryLoader {
 public:
  HttpLibraryLoader();
  ~HttpLibraryLoader();
  HttpLibraryLoader(const HttpLibraryLoader&) = delete;
  HttpLibraryLoader& operator=(const HttpLibraryLoader&) = delete;

 private:
  std::thread thread_;
};

}  // namespace quorlane
