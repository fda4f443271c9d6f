/*
 * Host hooks for the PCL kit: memory comes from the C heap, power uses std::pow, and output bytes
 * go to the connection of the adapter that opened the session.
 */
#include "printing/drivers/PlatformServices.h"

#include <cmath>
#include <cstdlib>
#include <span>

#include "printing/drivers/Hplip.h"

namespace quorlane {

void PlatformServices::displayPrinterStatus(int) {}

uint8_t* PlatformServices::allocateMemory(uint32_t size) { return static_cast<uint8_t*>(std::malloc(size)); }

void PlatformServices::freeMemory(uint8_t* memory) { std::free(memory); }

apdk::DriverError PlatformServices::toDevice(const uint8_t* bytes, uint32_t* count) {
  const auto connection = adapter_.connection();
  if (!connection) return apdk::kIoError;
  // All *count bytes are queued in one call, and count is then set to zero.
  connection->writeBuffered(std::span<const uint8_t>(bytes, *count));
  *count = 0;
  return apdk::kNoError;
}

float PlatformServices::power(float base, float exponent) { return std::pow(base, exponent); }

}  // namespace quorlane
