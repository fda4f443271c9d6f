#pragma once
// smbd takes connections before its first session can be served within the
// client's time-out; a test program waits once until a listing answers.

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "connectivity/discovery/SMBDirectoryReader.h"
#include "connectivity/smb/SMBContext.h"
#include "connectivity/smb/SMBManager.h"

namespace quorlane::test {

// Whether `server`, at the port SMBManager::port() names, answered a
// listing with the login within twenty seconds; asked once per server and
// program, later calls answer at once.
inline bool smbServerWarmedUp(const std::string& server, const std::string& user, const std::string& password,
                              const std::string& workgroup) {
  static std::map<std::string, bool> warmed;
  const std::string key = server + ":" + std::to_string(SMBManager::port());
  if (auto known = warmed.find(key); known != warmed.end()) return known->second;
  const bool answered = [&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      auto context = SMBManager::sharedManager().openContext();
      SMBManager::sharedManager().setUserData(user, password, workgroup, context);
      bool listed = context && SMBDirectoryReader::library()->list(*context, server).error == 0;
      SMBManager::sharedManager().closeContext(context);
      if (listed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }();
  warmed[key] = answered;
  return answered;
}

}  // namespace quorlane::test
