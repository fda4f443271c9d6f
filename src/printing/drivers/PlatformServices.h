#pragma once
// The host side of one PCL raster kit session: memory from the C heap, the
// kit's printer-language bytes to the connection of the adapter that opened
// the session, and nothing to show for printer status.

#include "platform/kits/hp/SystemServices.h"

namespace quorlane {

class Hplip;

class PlatformServices : public apdk::SystemServices {
 public:
  explicit PlatformServices(Hplip& adapter) : adapter_(adapter) {}

  void displayPrinterStatus(int status) override;
  uint8_t* allocateMemory(uint32_t size) override;
  void freeMemory(uint8_t* memory) override;
  // Queues every byte on the adapter's connection; kIoError when it has none.
  apdk::DriverError toDevice(const uint8_t* bytes, uint32_t* count) override;
  float power(float base, float exponent) override;

 private:
  Hplip& adapter_;
};

}  // namespace quorlane
