#pragma once
// smb URLs built from names that come from the network. Workgroup, server and
// share names are percent-encoded where a character would otherwise change
// which host or share the URL names ("/", "\", "@", ":", "?", "#" and "%");
// the library decodes them again. Ordinary names stay as they are.

#include <string>

namespace quorlane {

class SMBPath {
 public:
  static constexpr const char* kRoot = "smb://";

  // The name with the URL's structural characters percent-encoded.
  static std::string escapeName(const std::string& name);
  // Undoes escapeName (and any other %XX); malformed escapes stay as written.
  static std::string unescape(const std::string& text);
  // "smb://" and the escaped server or workgroup name.
  static std::string hostPath(const std::string& name);
  // The path one level below `parent`: parent, "/" and the escaped name.
  static std::string childPath(const std::string& parent, const std::string& name);
  // The name a path of hostPath() was made from: what follows "smb://", decoded.
  static std::string hostName(const std::string& path);
};

}  // namespace quorlane
