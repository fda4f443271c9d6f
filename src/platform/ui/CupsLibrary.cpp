// The print system's library is opened when the print dialog first needs it,
// not with the program: it brings TLS, Kerberos and LDAP libraries with it,
// and the loader relocating them before main() made every start pay for a
// dialog most starts never show. Each entry point the dialog uses is defined
// here under the library's own name and forwards to the library. Without the
// library the dialog finds no printers, and every failure it reports says
// which library is missing (cupsLastErrorString).

#include <cups/cups.h>

#include "platform/foundation/LazyLibrary.h"

namespace {

// Declares cupsLibrary(), the handle every forward below goes through, naming the library by the
// versioned file name libcups.so.2. It sits in an anonymous namespace, so the handle is private to
// this file while the forwarding functions stay visible to their callers.
QUORLANE_LAZY_LIBRARY(cupsLibrary, "libcups.so.2")

}  // namespace

// Binds the generic forwarding macro to this library. Each use gives the result type, the entry
// point's name, the result to answer when the library is absent, the parenthesised parameter list,
// and the argument list passed on unchanged. The definitions sit outside the anonymous namespace,
// so they carry the names the cups header declares.
#define QUORLANE_CUPS_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(cupsLibrary(), Result, name, missing, Params, Args)

// The fallbacks follow each call's contract. cupsCopyDest and cupsAddOption answer the count they
// were handed, so the caller's array count stays as it was. void calls use void(), httpGetFd
// answers -1, pointer calls answer nullptr, and status calls answer an error status, so callers
// take their usual failure path. cupsLastErrorString answers the lazy library's own error text.
QUORLANE_CUPS_FORWARD(const char*, cupsLastErrorString, cupsLibrary().error().c_str(), (void), ())
QUORLANE_CUPS_FORWARD(const char*, cupsUser, "", (void), ())
QUORLANE_CUPS_FORWARD(int, cupsEnumDests, 0,
                      (unsigned flags, int msec, int* cancel, cups_ptype_t type, cups_ptype_t mask, cups_dest_cb_t cb,
                       void* data),
                      (flags, msec, cancel, type, mask, cb, data))
QUORLANE_CUPS_FORWARD(cups_dest_t*, cupsGetDestWithURI, nullptr, (const char* name, const char* uri), (name, uri))
QUORLANE_CUPS_FORWARD(int, cupsCopyDest, num_dests, (cups_dest_t * dest, int num_dests, cups_dest_t** dests),
                      (dest, num_dests, dests))
QUORLANE_CUPS_FORWARD(void, cupsFreeDests, void(), (int num_dests, cups_dest_t* dests), (num_dests, dests))
QUORLANE_CUPS_FORWARD(http_t*, cupsConnectDest, nullptr,
                      (cups_dest_t * dest, unsigned flags, int msec, int* cancel, char* resource, size_t size,
                       cups_dest_cb_t cb, void* data),
                      (dest, flags, msec, cancel, resource, size, cb, data))
QUORLANE_CUPS_FORWARD(void, httpClose, void(), (http_t * http), (http))
QUORLANE_CUPS_FORWARD(int, httpGetFd, -1, (http_t * http), (http))
QUORLANE_CUPS_FORWARD(void, httpSetTimeout, void(),
                      (http_t * http, double timeout, http_timeout_cb_t cb, void* data), (http, timeout, cb, data))
QUORLANE_CUPS_FORWARD(cups_dinfo_t*, cupsCopyDestInfo, nullptr, (http_t * http, cups_dest_t* dest), (http, dest))
QUORLANE_CUPS_FORWARD(void, cupsFreeDestInfo, void(), (cups_dinfo_t * info), (info))
QUORLANE_CUPS_FORWARD(ipp_attribute_t*, cupsFindDestSupported, nullptr,
                      (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, const char* option),
                      (http, dest, info, option))
QUORLANE_CUPS_FORWARD(int, cupsGetDestMediaCount, 0,
                      (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, unsigned flags), (http, dest, info, flags))
QUORLANE_CUPS_FORWARD(int, cupsGetDestMediaByIndex, 0,
                      (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, int n, unsigned flags, cups_size_t* size),
                      (http, dest, info, n, flags, size))
QUORLANE_CUPS_FORWARD(int, cupsAddOption, num_options,
                      (const char* name, const char* value, int num_options, cups_option_t** options),
                      (name, value, num_options, options))
QUORLANE_CUPS_FORWARD(void, cupsFreeOptions, void(), (int num_options, cups_option_t* options), (num_options, options))
QUORLANE_CUPS_FORWARD(ipp_status_t, cupsCreateDestJob, IPP_STATUS_ERROR_INTERNAL,
                      (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, int* job, const char* title,
                       int num_options, cups_option_t* options),
                      (http, dest, info, job, title, num_options, options))
QUORLANE_CUPS_FORWARD(http_status_t, cupsStartDestDocument, HTTP_STATUS_ERROR,
                      (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, int job, const char* name,
                       const char* format, int num_options, cups_option_t* options, int last),
                      (http, dest, info, job, name, format, num_options, options, last))
QUORLANE_CUPS_FORWARD(http_status_t, cupsWriteRequestData, HTTP_STATUS_ERROR,
                      (http_t * http, const char* buffer, size_t length), (http, buffer, length))
QUORLANE_CUPS_FORWARD(ipp_t*, cupsGetResponse, nullptr, (http_t * http, const char* resource), (http, resource))
QUORLANE_CUPS_FORWARD(ipp_t*, cupsDoRequest, nullptr, (http_t * http, ipp_t* request, const char* resource),
                      (http, request, resource))
QUORLANE_CUPS_FORWARD(ipp_t*, ippNewRequest, nullptr, (ipp_op_t op), (op))
QUORLANE_CUPS_FORWARD(void, ippDelete, void(), (ipp_t * ipp), (ipp))
QUORLANE_CUPS_FORWARD(ipp_status_t, ippGetStatusCode, IPP_STATUS_ERROR_INTERNAL, (ipp_t * ipp), (ipp))
QUORLANE_CUPS_FORWARD(ipp_attribute_t*, ippFindAttribute, nullptr, (ipp_t * ipp, const char* name, ipp_tag_t tag),
                      (ipp, name, tag))
QUORLANE_CUPS_FORWARD(int, ippGetInteger, 0, (ipp_attribute_t * attribute, int element), (attribute, element))
QUORLANE_CUPS_FORWARD(const char*, ippGetString, nullptr,
                      (ipp_attribute_t * attribute, int element, const char** language), (attribute, element, language))
QUORLANE_CUPS_FORWARD(ipp_attribute_t*, ippAddInteger, nullptr,
                      (ipp_t * ipp, ipp_tag_t group, ipp_tag_t tag, const char* name, int value),
                      (ipp, group, tag, name, value))
QUORLANE_CUPS_FORWARD(ipp_attribute_t*, ippAddString, nullptr,
                      (ipp_t * ipp, ipp_tag_t group, ipp_tag_t tag, const char* name, const char* language,
                       const char* value),
                      (ipp, group, tag, name, language, value))
QUORLANE_CUPS_FORWARD(ipp_attribute_t*, ippAddStrings, nullptr,
                      (ipp_t * ipp, ipp_tag_t group, ipp_tag_t tag, const char* name, int count, const char* language,
                       const char* const* values),
                      (ipp, group, tag, name, count, language, values))

#undef QUORLANE_CUPS_FORWARD
