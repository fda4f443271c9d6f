#pragma once
// Base of the values of the SNMP codec: a tag-length-value item of the Basic
// Encoding Rules. The base itself decodes to nothing and encodes to nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorlane {

using SnmpBytes = std::vector<uint8_t>;

class SnmpField {
 public:
  virtual ~SnmpField() = default;
  // The complete tag, length and content octets; empty when the value cannot be written.
  virtual SnmpBytes encode() const { return {}; }
  // Appends a readable form for logs.
  virtual void addToString(std::string& /*out*/) const {}
  std::string readable() const {
    std::string out;
    addToString(out);
    return out;
  }
};

using SnmpFieldPtr = std::shared_ptr<SnmpField>;

}  // namespace quorlane
