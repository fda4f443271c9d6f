/*
 * Holds the name, optional file name, optional content type and bytes of one part of a multipart
 * form upload, set through its constructor or setters.
 */
#pragma once
// One part of a multipart form upload.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace quorlane {

class MultipartParam {
 public:
  // A default part starts with empty strings, not none, as file name and content type, so
  // setFilename or setContentType with std::nullopt is needed to leave those lines out.
  MultipartParam() : filename_(std::string()), contentType_(std::string()) {}
  MultipartParam(std::string name, std::optional<std::string> filename, std::optional<std::string> contentType,
                 Bytes data)
      : name_(std::move(name)),
        filename_(std::move(filename)),
        contentType_(std::move(contentType)),
        data_(std::move(data)) {}

  const std::string& name() const { return name_; }
  void setName(std::string value) { name_ = std::move(value); }
  // None leaves the part's file name out.
  const std::optional<std::string>& filename() const { return filename_; }
  void setFilename(std::optional<std::string> value) { filename_ = std::move(value); }
  // None leaves the part's Content-Type line out.
  const std::optional<std::string>& contentType() const { return contentType_; }
  void setContentType(std::optional<std::string> value) { contentType_ = std::move(value); }
  const Bytes& data() const { return data_; }
  void setData(Bytes value) { data_ = std::move(value); }

 private:
  std::string name_;
  std::optional<std::string> filename_;
  std::optional<std::string> contentType_;
  Bytes data_;
};

}  // namespace quorlane
