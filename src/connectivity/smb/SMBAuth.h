#pragma once
// The credentials an SMB client context carries: the library asks for them
// through the authentication callback whenever a server wants a login.

#include <string>

namespace quorlane {

class SMBAuth {
 public:
  SMBAuth() = default;
  SMBAuth(std::string workgroup, std::string username, std::string password)
      : workgroup_(std::move(workgroup)), username_(std::move(username)), password_(std::move(password)) {}

  const std::string& workgroup() const { return workgroup_; }
  void setWorkgroup(std::string value) { workgroup_ = std::move(value); }
  const std::string& username() const { return username_; }
  void setUsername(std::string value) { username_ = std::move(value); }
  const std::string& password() const { return password_; }
  void setPassword(std::string value) { password_ = std::move(value); }

 private:
  std::string workgroup_;
  std::string username_;
  std::string password_;
};

}  // namespace quorlane
