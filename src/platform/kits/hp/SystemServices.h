#pragma once
// What the PCL raster kit needs of its host: memory, the printer-language
// bytes it produces, a power function for its tone curves and a place to show
// printer status. A program subclasses it once and hands an instance to every
// PrintContext it makes. The kit only writes to the device; it never reads
// status or a device ID back.

#include <cstdint>

#include "platform/kits/hp/Codes.h"

namespace quorlane::apdk {

// Printer states the kit reports through displayPrinterStatus.
inline constexpr int kStatusIdle = 0;
inline constexpr int kStatusPrinting = 1;

class SystemServices {
 public:
  SystemServices() = default;
  virtual ~SystemServices() = default;
  SystemServices(const SystemServices&) = delete;
  SystemServices& operator=(const SystemServices&) = delete;

  // Status of the construction: 0 fine, above 0 the services cannot be used,
  // below 0 usable with a warning.
  DriverError constructorStatus() const { return constructorStatus_; }

  virtual void displayPrinterStatus(int status) = 0;
  // None when the memory is not there.
  virtual uint8_t* allocateMemory(uint32_t size) = 0;
  virtual void freeMemory(uint8_t* memory) = 0;
  // Takes `*count` bytes for the device and sets `*count` to the number it
  // did not take (0 when all were taken).
  virtual DriverError toDevice(const uint8_t* bytes, uint32_t* count) = 0;
  virtual float power(float base, float exponent) = 0;

 protected:
  void setConstructorStatus(DriverError status) { constructorStatus_ = status; }

 private:
  DriverError constructorStatus_ = kNoError;
};

}  // namespace quorlane::apdk
