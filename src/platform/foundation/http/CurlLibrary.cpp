// Each libcurl entry point the program uses is defined here under libcurl's
// own name and forwards to the library opened on first use, so the callers
// stay written against libcurl's header. Without the library no handle can
// be made (curl_global_init and curl_easy_init fail), and every request
// fails with an error rather than the program ending. Opening it with the
// program would make every start wait for the TLS, Kerberos, LDAP and SSH
// libraries it brings, and their constructors, before main().

#include <curl/curl.h>

#include <cstdarg>

#include "platform/foundation/LazyLibrary.h"

namespace {

QUORLANE_LAZY_LIBRARY(curlLibrary, "libcurl.so.4")

// The variadic setters and getters read their one argument as the type its
// option number says: a long, an object or function pointer, or an offset.
template <typename Option, typename Function, typename Handle>
auto forwardOption(Function target, Handle handle, Option option, va_list args) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return target(handle, option, va_arg(args, long));
  if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) return target(handle, option, va_arg(args, curl_off_t));
  return target(handle, option, va_arg(args, void*));
}

}  // namespace

#define QUORLANE_CURL_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(curlLibrary(), Result, name, missing, Params, Args)

QUORLANE_CURL_FORWARD(CURLcode, curl_global_init, CURLE_FAILED_INIT, (long flags), (flags))
QUORLANE_CURL_FORWARD(const char*, curl_easy_strerror, curlLibrary().error().c_str(), (CURLcode code), (code))
QUORLANE_CURL_FORWARD(CURL*, curl_easy_init, nullptr, (void), ())
QUORLANE_CURL_FORWARD(void, curl_easy_cleanup, void(), (CURL * easy), (easy))
QUORLANE_CURL_FORWARD(char*, curl_easy_escape, nullptr, (CURL * easy, const char* text, int length),
                      (easy, text, length))
QUORLANE_CURL_FORWARD(char*, curl_easy_unescape, nullptr, (CURL * easy, const char* text, int length, int* out),
                      (easy, text, length, out))
QUORLANE_CURL_FORWARD(void, curl_free, void(), (void* memory), (memory))
QUORLANE_CURL_FORWARD(curl_slist*, curl_slist_append, nullptr, (curl_slist * list, const char* text), (list, text))
QUORLANE_CURL_FORWARD(void, curl_slist_free_all, void(), (curl_slist * list), (list))
QUORLANE_CURL_FORWARD(CURLM*, curl_multi_init, nullptr, (void), ())
QUORLANE_CURL_FORWARD(CURLMcode, curl_multi_add_handle, CURLM_INTERNAL_ERROR, (CURLM * multi, CURL* easy),
                      (multi, easy))
QUORLANE_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, CURLM_INTERNAL_ERROR, (CURLM * multi, CURL* easy),
                      (multi, easy))
QUORLANE_CURL_FORWARD(CURLMsg*, curl_multi_info_read, nullptr, (CURLM * multi, int* queued), (multi, queued))
QUORLANE_CURL_FORWARD(CURLMcode, curl_multi_socket_action, CURLM_INTERNAL_ERROR,
                      (CURLM * multi, curl_socket_t socket, int events, int* running), (multi, socket, events, running))

#undef QUORLANE_CURL_FORWARD

// The header makes these three macros that check the argument's type; the
// parentheses keep the definitions from expanding them.
extern "C" CURLcode(curl_easy_setopt)(CURL* easy, CURLoption option, ...) {
  static const auto target = curlLibrary().entry<decltype(&::curl_easy_setopt)>("curl_easy_setopt");
  if (!target) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result = forwardOption(target, easy, option, args);
  va_end(args);
  return result;
}

extern "C" CURLMcode(curl_multi_setopt)(CURLM* multi, CURLMoption option, ...) {
  static const auto target = curlLibrary().entry<decltype(&::curl_multi_setopt)>("curl_multi_setopt");
  if (!target) return CURLM_INTERNAL_ERROR;
  va_list args;
  va_start(args, option);
  CURLMcode result = forwardOption(target, multi, option, args);
  va_end(args);
  return result;
}

// Every piece of information is written through a pointer.
extern "C" CURLcode(curl_easy_getinfo)(CURL* easy, CURLINFO info, ...) {
  static const auto target = curlLibrary().entry<decltype(&::curl_easy_getinfo)>("curl_easy_getinfo");
  if (!target) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  CURLcode result = target(easy, info, va_arg(args, void*));
  va_end(args);
  return result;
}
