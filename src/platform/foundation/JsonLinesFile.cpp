/*
 * Serialises an object to one compact line and appends it under a mutex. The file is opened on
 * each call with O_APPEND, so each write lands at the current end.
 */
#include "platform/foundation/JsonLinesFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace quorlane {

bool JsonLinesFile::append(const nlohmann::json& object) {
  // The replace handler turns invalid UTF-8 into replacement characters instead of throwing.
  std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex_);
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return ok;
}

}  // namespace quorlane
