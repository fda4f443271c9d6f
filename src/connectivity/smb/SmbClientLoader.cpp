// The SMB client library is loaded on its first call instead of with the
// program: it brings more than a hundred libraries of its own, and loading
// them before main() took longer than everything the first screen needs.
// Each entry point the program uses is defined here under the library's own
// name and forwards to the library, so its callers stay as they are. When
// the library cannot be loaded, no context can be made (errno ENOSYS) and the
// SMB screens report the failure as any other.

#include <libsmbclient.h>

#include <cerrno>

#include "platform/foundation/LazyLibrary.h"

namespace {

QUORLANE_LAZY_LIBRARY(smbLibrary, "libsmbclient.so.0")

}  // namespace

// Forwards `name` to the library; a missing entry point answers `fallback`.
#define QUORLANE_SMBC_FORWARD(Result, name, fallback, Params, Args) \
  QUORLANE_LAZY_FORWARD(smbLibrary(), Result, name, (errno = ENOSYS, fallback), Params, Args)

QUORLANE_SMBC_FORWARD(SMBCCTX*, smbc_new_context, nullptr, (void), ())
QUORLANE_SMBC_FORWARD(SMBCCTX*, smbc_init_context, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(SMBCCTX*, smbc_set_context, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(int, smbc_free_context, -1, (SMBCCTX * c, int shutdown), (c, shutdown))
QUORLANE_SMBC_FORWARD(void, smbc_setDebug, void(), (SMBCCTX * c, int level), (c, level))
QUORLANE_SMBC_FORWARD(void, smbc_setPort, void(), (SMBCCTX * c, uint16_t port), (c, port))
QUORLANE_SMBC_FORWARD(void, smbc_setTimeout, void(), (SMBCCTX * c, int timeout), (c, timeout))
QUORLANE_SMBC_FORWARD(void*, smbc_getOptionUserData, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionUserData, void(), (SMBCCTX * c, void* data), (c, data))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionBrowseMaxLmbCount, void(), (SMBCCTX * c, int count), (c, count))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionCaseSensitive, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionDebugToStderr, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionFallbackAfterKerberos, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionFullTimeNames, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionNoAutoAnonymousLogin, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionOneSharePerServer, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionUrlEncodeReaddirEntries, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionUseCCache, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionUseKerberos, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionUseNTHash, void(), (SMBCCTX * c, smbc_bool b), (c, b))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionOpenShareMode, void(), (SMBCCTX * c, smbc_share_mode mode), (c, mode))
QUORLANE_SMBC_FORWARD(void, smbc_setOptionSmbEncryptionLevel, void(), (SMBCCTX * c, smbc_smb_encrypt_level level),
                      (c, level))
QUORLANE_SMBC_FORWARD(void, smbc_setFunctionAuthDataWithContext, void(),
                      (SMBCCTX * c, smbc_get_auth_data_with_context_fn fn), (c, fn))
QUORLANE_SMBC_FORWARD(smbc_purge_cached_fn, smbc_getFunctionPurgeCachedServers, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(smbc_open_print_job_fn, smbc_getFunctionOpenPrintJob, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(smbc_write_fn, smbc_getFunctionWrite, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(smbc_close_fn, smbc_getFunctionClose, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(smbc_opendir_fn, smbc_getFunctionOpendir, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(smbc_readdir_fn, smbc_getFunctionReaddir, nullptr, (SMBCCTX * c), (c))
QUORLANE_SMBC_FORWARD(smbc_closedir_fn, smbc_getFunctionClosedir, nullptr, (SMBCCTX * c), (c))

#undef QUORLANE_SMBC_FORWARD
