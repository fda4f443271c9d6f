#pragma once
// What the program does with a file fetched from cloud storage or mail: which
// files may be fetched at all, the icon of a file's row, where a fetched file
// is written, and handing it on to be printed. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorlane {

class CloudServicesHelper {
 public:
  static CloudServicesHelper& shared();

  // Row icon names, by the index the extension table gives.
  const std::vector<std::string>& imageNames() const { return imageNames_; }
  void setImageNames(std::vector<std::string> names) { imageNames_ = std::move(names); }

  // Whether a service's type names a folder ("folder", "album", a Drive folder).
  bool isFolder(const std::string& type) const;
  // Whether the (lower-case) extension is an office document's.
  bool msOfficeFileType(const std::string& extension) const;
  // Whether the path's extension (any case) is an image, PDF or office type.
  bool canStartDownloadFileWithType(const std::string& path) const;
  // The row icon of a file name or path.
  std::string nameForImage(const std::string& path) const;

  // The objects of the array `key` of a service's reply; none when there is
  // no such array. Other values in it are passed over.
  static std::vector<nlohmann::json> objectsIn(const nlohmann::json& reply, const char* key);

  // Hands a fetched file to the application's document opener, which prints
  // it by its extension. Answers whether a print preview (or the converter)
  // took it.
  bool openDocumentAtPath(const std::filesystem::path& path);

  // Writes fetched bytes into Temp. `name` comes from the service: it is made
  // one safe file name and a free one, never replacing a file. A name of the
  // program's own (`replacing`) replaces the file of that name. The file
  // appears only complete. None, logged, when it cannot be written.
  static std::optional<std::filesystem::path> saveToTemp(const std::string& name, const std::vector<uint8_t>& bytes,
                                                         bool replacing = false);

  // A new, empty, owner-only hidden file in Temp that a download streams
  // into. None, logged, when it cannot be made.
  static std::optional<std::filesystem::path> createDownloadFile();
  // Gives a finished download its name in Temp, named as saveToTemp names;
  // the download file is gone either way.
  static std::optional<std::filesystem::path> moveIntoTemp(const std::string& name,
                                                           const std::filesystem::path& download,
                                                           bool replacing = false);

 private:
  CloudServicesHelper();
  // Temp, made when missing; none, logged, when it cannot be.
  static std::optional<std::filesystem::path> tempFolder();
  // The names a file named `name` by a service may take in Temp, in order.
  static std::function<std::string(int32_t)> freeNames(const std::string& name);

  std::vector<std::string> imageNames_;
};

}  // namespace quorlane
