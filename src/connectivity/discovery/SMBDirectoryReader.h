#pragma once
// Reads one level of the SMB network (the workgroups, the servers of a
// workgroup or the shares of a server) on a client context. The library's
// reader is the one the application uses; browsing of workgroups and servers
// rests on NetBIOS, so a test may put a scripted reader in its place.

#include <memory>
#include <string>
#include <vector>

namespace quorlane {

class SMBContext;

class SMBDirectoryReader {
 public:
  // Entry types as the library numbers them.
  enum EntryType : unsigned { kWorkgroup = 1, kServer = 2, kFileShare = 3, kPrinterShare = 4, kIpcShare = 6 };
  struct Entry {
    unsigned type = 0;
    std::string name;
  };
  // The most entries one listing keeps: a real network's workgroups,
  // servers or shares are far fewer, and a server that names more is cut
  // there instead of filling memory.
  static constexpr size_t kMaxEntries = 10'000;

  struct Listing {
    // Zero when the directory opened; else the system error number.
    int error = 0;
    std::vector<Entry> entries;
  };

  virtual ~SMBDirectoryReader() = default;
  // One level; a reader stops after kMaxEntries + 1 entries, which the
  // browser cuts to kMaxEntries.
  virtual Listing list(SMBContext& context, const std::string& path) = 0;

  // The reader of the SMB client library.
  static std::shared_ptr<SMBDirectoryReader> library();
  // The reader new browsers use: the library's unless one was set.
  static std::shared_ptr<SMBDirectoryReader> shared();
  static void setShared(std::shared_ptr<SMBDirectoryReader> reader);
};

}  // namespace quorlane
