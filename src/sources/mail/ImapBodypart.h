#pragma once
// One node of a message's MIME structure, read from the BODY item of FETCH,
// with the part's content once it has been fetched and transfer-decoded.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "sources/mail/ImapFetchObject.h"
#include "sources/mail/MailTempFile.h"

namespace quorlane {

class ImapBodypart {
 public:
  // Lower-case multipart subtype ("mixed", "alternative"); none for a single part.
  const std::optional<std::string>& multipartType() const { return multipartType_; }
  const std::vector<std::shared_ptr<ImapBodypart>>& multipartList() const { return multipartList_; }
  bool isMultipart() const { return multipartType_.has_value(); }

  // Lower-case media type and subtype of a single part.
  const std::string& type() const { return type_; }
  const std::string& subtype() const { return subtype_; }
  std::string contentType() const { return type_ + "/" + subtype_; }
  // Lower-case parameter names; values as sent.
  const std::map<std::string, std::string>& parameters() const { return parameters_; }
  std::optional<std::string> parameter(const std::string& name) const;
  const std::optional<std::string>& contentId() const { return contentId_; }
  const std::optional<std::string>& description() const { return description_; }
  // Lower-case content transfer encoding.
  const std::optional<std::string>& encoding() const { return encoding_; }
  uint32_t size() const { return size_; }

  // The content after transfer decoding, once fetched: in memory, or for a
  // large part in a file.
  const std::optional<Bytes>& data() const { return data_; }
  void setData(std::optional<Bytes> data) {
    data_ = std::move(data);
    dataFile_.reset();
  }
  const std::shared_ptr<MailTempFile>& dataFile() const { return dataFile_; }
  void setDataFile(std::shared_ptr<MailTempFile> file) {
    dataFile_ = std::move(file);
    data_.reset();
  }
  bool hasData() const { return data_ || dataFile_; }
  const std::optional<Bytes>& dataWithCharset() const { return data_; }
  // The content as UTF-8 text in the part's "charset" (UTF-8 when missing;
  // a name the charset table lacks is asked of the system's converters).
  // Bytes that no converter reads come out as UTF-8 with U+FFFD for what is
  // not, and `note` (when given) receives a line that says so.
  std::string stringWithCharset(std::string* note = nullptr) const;

  // Fills the part from a body structure list; false when the list does not
  // have the shape of one or nests deeper than a reply may.
  bool read(const ImapFetchObject& object, int depth = 0);

 private:
  bool readSinglePart(const std::vector<ImapFetchObject>& elements);

  std::optional<std::string> multipartType_;
  std::vector<std::shared_ptr<ImapBodypart>> multipartList_;
  std::string type_;
  std::string subtype_;
  std::map<std::string, std::string> parameters_;
  std::optional<std::string> contentId_;
  std::optional<std::string> description_;
  std::optional<std::string> encoding_;
  uint32_t size_ = 0;
  std::optional<Bytes> data_;
  std::shared_ptr<MailTempFile> dataFile_;
};

}  // namespace quorlane
