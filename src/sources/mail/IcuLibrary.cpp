// The Unicode library is opened when the first message in a character set
// the C library cannot convert is, not with the program: it is large, and
// most starts read no mail at all. Each entry point the mail decoder uses is
// defined here under the library's own (versioned) name and forwards to the
// library. Without the library such a message is not decoded, as with a
// character set nobody knows.

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include "platform/foundation/LazyLibrary.h"

namespace {

QUORLANE_LAZY_LIBRARY(icuLibrary, "libicuuc.so." U_ICU_VERSION_SHORT)

// What an entry point does when it is missing: the call fails.
void icuMissing(UErrorCode* status) {
  if (status && U_SUCCESS(*status)) *status = U_MISSING_RESOURCE_ERROR;
}

}  // namespace

// The header names each entry point by a macro that adds the library's
// version; passed through this macro first, the name is expanded before the
// forwarder defines it and looks it up.
#define QUORLANE_ICU_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(icuLibrary(), Result, name, missing, Params, Args)

QUORLANE_ICU_FORWARD(UConverter*, ucnv_open, (icuMissing(status), nullptr),
                     (const char* name, UErrorCode* status), (name, status))
QUORLANE_ICU_FORWARD(void, ucnv_close, void(), (UConverter * converter), (converter))
QUORLANE_ICU_FORWARD(void, ucnv_setToUCallBack, icuMissing(status),
                     (UConverter * converter, UConverterToUCallback action, const void* context,
                      UConverterToUCallback* oldAction, const void** oldContext, UErrorCode* status),
                     (converter, action, context, oldAction, oldContext, status))
// The callback that stops a conversion at the first invalid sequence, handed
// to the converter by its address.
QUORLANE_ICU_FORWARD(void, UCNV_TO_U_CALLBACK_STOP, icuMissing(status),
                     (const void* context, UConverterToUnicodeArgs* arguments, const char* units, int32_t length,
                      UConverterCallbackReason reason, UErrorCode* status),
                     (context, arguments, units, length, reason, status))
QUORLANE_ICU_FORWARD(int32_t, ucnv_toUChars, (icuMissing(status), 0),
                     (UConverter * converter, UChar* dest, int32_t capacity, const char* source, int32_t length,
                      UErrorCode* status),
                     (converter, dest, capacity, source, length, status))
QUORLANE_ICU_FORWARD(char*, u_strToUTF8, (icuMissing(status), nullptr),
                     (char* dest, int32_t capacity, int32_t* length, const UChar* source, int32_t sourceLength,
                      UErrorCode* status),
                     (dest, capacity, length, source, sourceLength, status))

#undef QUORLANE_ICU_FORWARD
