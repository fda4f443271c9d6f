#pragma once

#include <vector>

#include "connectivity/discovery/SnmpField.h"

namespace quorlane {

// SEQUENCE (tag 0x30): its fields one after another. A variable binding is a
// sequence of an OID and its value.
class SnmpSequence : public SnmpField {
 public:
  static constexpr uint8_t kTag = 0x30;
  SnmpSequence() = default;
  explicit SnmpSequence(std::vector<SnmpFieldPtr> fields) : fields_(std::move(fields)) {}
  static std::shared_ptr<SnmpSequence> object() { return std::make_shared<SnmpSequence>(); }
  static std::shared_ptr<SnmpSequence> varbindWithOid(const std::string& oid, SnmpFieldPtr value);
  static std::shared_ptr<SnmpSequence> objectFromData(const SnmpBytes& data, size_t start, size_t length, int depth = 0);

  const std::vector<SnmpFieldPtr>& fields() const { return fields_; }
  void addField(SnmpFieldPtr field) { fields_.push_back(std::move(field)); }
  SnmpBytes encode() const override;
  void addToString(std::string& out) const override;

 protected:
  // Reads values from `start` to the end of the content; false when one fails.
  static bool readFields(const SnmpBytes& data, size_t start, size_t length, int depth, std::vector<SnmpFieldPtr>& out);
  SnmpBytes encodeFields() const;

 private:
  std::vector<SnmpFieldPtr> fields_;
};

}  // namespace quorlane
