#pragma once
// An IPP request: header (version, operation, request id) and attribute
// groups, encoded for the wire. Document data is not part of it; the caller
// writes it after these bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "connectivity/ipp/IppAttribute.h"

namespace quorlane {

class IppMessage {
 public:
  static constexpr uint8_t kPrintJob = 0x02;

  // IPP/1.1 with the next request id of the run (the first message gets 1).
  explicit IppMessage(uint8_t code);

  // None when an attribute cannot be encoded.
  std::optional<std::vector<uint8_t>> getData() const;

  // The status code of an IPP response (bytes 2 and 3); 0xFFFF when fewer
  // than four bytes are given.
  static uint16_t getStatusCode(std::span<const uint8_t> response);

  int16_t version() const { return version_; }
  void setVersion(int16_t version) { version_ = version; }
  int16_t code() const { return code_; }
  void setCode(int16_t code) { code_ = code; }
  int32_t sid() const { return sid_; }
  void setSid(int32_t sid) { sid_ = sid; }
  std::vector<IppAttribute>& operationAttributes() { return operationAttributes_; }
  std::vector<IppAttribute>& jobAttributes() { return jobAttributes_; }
  std::vector<IppAttribute>& printerAttributes() { return printerAttributes_; }
  std::vector<IppAttribute>& unsupportedAttributes() { return unsupportedAttributes_; }

 private:
  int16_t version_ = 0x0101;
  int16_t code_;
  int32_t sid_;
  std::vector<IppAttribute> operationAttributes_;
  std::vector<IppAttribute> jobAttributes_;
  std::vector<IppAttribute> printerAttributes_;
  std::vector<IppAttribute> unsupportedAttributes_;
};

}  // namespace quorlane
