/*
 * Holds the raw bytes of an OCTET STRING, copied from the content range the reader already
 * bounds-checked; the bytes are offered as text only after UTF-8 validation.
 */
#include "connectivity/discovery/SnmpOctetString.h"

#include <glib.h>

#include "connectivity/discovery/SnmpUtils.h"

namespace quorlane {

std::shared_ptr<SnmpOctetString> SnmpOctetString::objectFromData(const SnmpBytes& data, size_t start, size_t length) {
  return objectWithData(SnmpBytes(data.begin() + static_cast<long>(start),
                                  data.begin() + static_cast<long>(start + length)));
}

std::optional<std::string> SnmpOctetString::stringValue() const {
  std::string text(value_.begin(), value_.end());
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  return text;
}

// Encoding writes the bytes whether or not they are valid UTF-8.
SnmpBytes SnmpOctetString::encode() const { return SnmpUtils::encodeObject(kTag, value_); }

void SnmpOctetString::addToString(std::string& out) const {
  out += "[OctetString \"";
  // The bytes are appended unescaped, so any quotes or control bytes inside appear as they are.
  out.append(value_.begin(), value_.end());
  out += "\"]";
}

}  // namespace quorlane
