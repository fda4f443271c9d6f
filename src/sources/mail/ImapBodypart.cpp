/*
 * Turns a fetched body-structure value into a tree of parts: a list whose first element is a list
 * is a multipart, read child by child up to its subtype string, and anything else is a single
 * part. Fields are assigned only after every check passes, so a false return leaves this part as
 * it was. stringWithCharset later decodes the part's bytes through its charset parameter.
 */
#include "sources/mail/ImapBodypart.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/foundation/TextCase.h"
#include "sources/mail/ImapEncoding.h"

namespace quorlane {

namespace {

// NIL or a string; false for anything else.
bool readNilOrString(const ImapFetchObject& object, std::optional<std::string>& into) {
  if (object.isNil()) {
    into.reset();
    return true;
  }
  if (!object.isString()) return false;
  into = std::string(object.text());
  return true;
}

}  // namespace

std::optional<std::string> ImapBodypart::parameter(const std::string& name) const {
  auto found = parameters_.find(name);
  if (found == parameters_.end()) return std::nullopt;
  return found->second;
}

// Prefers the in-memory bytes and reads the file only when there are none; with neither, the
// result is empty. If the named charset cannot decode the bytes, lossy decoding is used and
// `note`, when given, says so.
std::string ImapBodypart::stringWithCharset(std::string* note) const {
  std::optional<Bytes> fromFile;
  if (!data_ && dataFile_) fromFile = dataFile_->readAll();
  const auto& bytes = data_ ? data_ : fromFile;
  if (!bytes) return {};
  auto charset = parameter("charset");
  if (auto text = ImapEncoding::decodeNamed(*bytes, charset)) return std::move(*text);
  if (note) {
    *note = "This text is in the character set " + charset.value_or("UTF-8") +
            ", which cannot be read here: characters shown as \xEF\xBF\xBD could not be read.";
  }
  return ImapEncoding::decodeLossy(*bytes);
}

bool ImapBodypart::read(const ImapFetchObject& object, int depth) {
  // The depth bound makes a child at kMaxNesting fail the whole read, so a deeply nested reply
  // cannot recurse without limit.
  if (!object.isList() || object.objects.empty() || depth >= ImapFetchObject::kMaxNesting) return false;
  const auto& elements = object.objects;
  if (!elements.front().isList()) return readSinglePart(elements);
  size_t at = 0;
  std::vector<std::shared_ptr<ImapBodypart>> children;
  for (; at < elements.size() && elements[at].isList(); ++at) {
    auto child = std::make_shared<ImapBodypart>();
    if (!child->read(elements[at], depth + 1)) return false;
    children.push_back(std::move(child));
  }
  // After the children must come the subtype string: for ("text" ...)("image" ...) "MIXED" the
  // type becomes "mixed". Any elements after it are ignored.
  if (at >= elements.size() || !elements[at].isString()) return false;
  multipartType_ = lowercase(elements[at].text());
  multipartList_ = std::move(children);
  return true;
}

bool ImapBodypart::readSinglePart(const std::vector<ImapFetchObject>& elements) {
  if (elements.size() < 7) return false;
  // A part without parameters has NIL in their place.
  if (!elements[0].isString() || !elements[1].isString() || !(elements[2].isList() || elements[2].isNil())) {
    return false;
  }
  std::map<std::string, std::string> parameters;
  const auto& pairs = elements[2].objects;
  // Names and values are read in pairs, so a trailing unpaired name is dropped and a pair that is
  // not two strings is skipped.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i].isString() && pairs[i + 1].isString()) {
      parameters[lowercase(pairs[i].text())] = std::string(pairs[i + 1].text());
    }
  }
  std::optional<std::string> contentId, description, encoding;
  if (!readNilOrString(elements[3], contentId) || !readNilOrString(elements[4], description) ||
      !readNilOrString(elements[5], encoding) || !elements[6].isNumber()) {
    return false;
  }
  type_ = lowercase(elements[0].text());
  subtype_ = lowercase(elements[1].text());
  parameters_ = std::move(parameters);
  contentId_ = std::move(contentId);
  description_ = std::move(description);
  if (encoding) encoding = lowercase(*encoding);
  encoding_ = std::move(encoding);
  // Sizes above the 32-bit range are clamped to its maximum rather than wrapped.
  size_ = static_cast<uint32_t>(std::min<uint64_t>(elements[6].intValue, std::numeric_limits<uint32_t>::max()));
  return true;
}

}  // namespace quorlane
