#pragma once
// One entry of an SMB listing: a workgroup, a server or a printer share, with
// the smb path that leads one level deeper and the name shown to the user.

#include <cstdint>
#include <optional>
#include <string>

namespace quorlane {

class SMBItem {
 public:
  enum Type : uint64_t { kTypeWorkgroup = 0, kTypeServer = 1, kTypePrinterShare = 2 };

  SMBItem() = default;
  SMBItem(std::string path, std::string name, uint64_t type, std::optional<std::string> workgroup)
      : type_(type), path_(std::move(path)), name_(std::move(name)), workgroup_(std::move(workgroup)) {}

  uint64_t type() const { return type_; }
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  // For a server, the workgroup it was listed in.
  const std::optional<std::string>& workgroup() const { return workgroup_; }

  bool operator==(const SMBItem&) const = default;

 private:
  uint64_t type_ = kTypeWorkgroup;
  std::string path_;
  std::string name_;
  std::optional<std::string> workgroup_;
};

}  // namespace quorlane
