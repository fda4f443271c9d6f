#pragma once
// Opens documents fetched from cloud storage and mail; first of all it knows
// which files the program can print.

#include <memory>
#include <string>

namespace quorlane {

class CloudServicesHelper {
 public:
  static CloudServicesHelper& shared();
  // Whether the path's extension (any case) is an image, PDF or office type.
  bool canStartDownloadFileWithType(const std::string& path) const;
};

}  // namespace quorlane
