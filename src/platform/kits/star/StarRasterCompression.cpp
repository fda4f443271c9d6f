#include "platform/kits/star/StarRasterCompression.h"

namespace quorlane::star {

std::optional<std::vector<uint8_t>> StarRasterCompression::compress(int32_t, int32_t, const std::vector<uint8_t>&,
                                                                    const std::string&) {
  return std::nullopt;
}

}  // namespace quorlane::star
