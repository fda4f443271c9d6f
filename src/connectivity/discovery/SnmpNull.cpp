/*
 * Reads and writes NULL: decoding ignores any content octets, and encoding writes the tag with
 * empty content.
 */
#include "connectivity/discovery/SnmpNull.h"

#include "connectivity/discovery/SnmpUtils.h"

namespace quorlane {

std::shared_ptr<SnmpNull> SnmpNull::objectFromData(const SnmpBytes&, size_t, size_t) { return object(); }

SnmpBytes SnmpNull::encode() const { return SnmpUtils::encodeObject(kTag, {}); }

void SnmpNull::addToString(std::string& out) const { out += "[Null]"; }

}  // namespace quorlane
