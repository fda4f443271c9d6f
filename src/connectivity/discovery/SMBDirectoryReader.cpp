#include "connectivity/discovery/SMBDirectoryReader.h"

#include <libsmbclient.h>

#include <cerrno>
#include <mutex>

#include "connectivity/smb/SMBContext.h"
#include "connectivity/smb/SMBManager.h"

namespace quorlane {

namespace {

class LibraryReader : public SMBDirectoryReader {
 public:
  Listing list(SMBContext& context, const std::string& path) override {
    Listing listing;
    std::lock_guard lock(SMBManager::libraryMutex());
    SMBCCTX* ctx = context.raw();
    errno = 0;
    SMBCFILE* directory = smbc_getFunctionOpendir(ctx)(ctx, path.c_str());
    // The library leaves an error number behind after a server listing that
    // succeeded: only a missing handle is a failure.
    if (!directory) {
      listing.error = errno ? errno : EIO;
      return listing;
    }
    // One entry past the bound tells the browser the listing was cut.
    while (listing.entries.size() <= kMaxEntries) {
      struct smbc_dirent* entry = smbc_getFunctionReaddir(ctx)(ctx, directory);
      if (!entry) break;
      listing.entries.push_back({entry->smbc_type, entry->name});
    }
    smbc_getFunctionClosedir(ctx)(ctx, directory);
    return listing;
  }
};

std::mutex sharedMutex;
std::shared_ptr<SMBDirectoryReader> sharedReader;

}  // namespace

std::shared_ptr<SMBDirectoryReader> SMBDirectoryReader::library() {
  static auto reader = std::make_shared<LibraryReader>();
  return reader;
}

std::shared_ptr<SMBDirectoryReader> SMBDirectoryReader::shared() {
  std::lock_guard lock(sharedMutex);
  return sharedReader ? sharedReader : library();
}

void SMBDirectoryReader::setShared(std::shared_ptr<SMBDirectoryReader> reader) {
  std::lock_guard lock(sharedMutex);
  sharedReader = std::move(reader);
}

}  // namespace quorlane
