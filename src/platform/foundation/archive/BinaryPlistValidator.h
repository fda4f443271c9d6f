#pragma once
// A structural check of a binary property list before libplist reads it.
// libplist follows object references recursively and copies an object each
// time it is referenced, so a small hostile file could exhaust the stack or
// the memory; this walk bounds every offset, length and reference, refuses
// containment cycles and limits both the nesting depth and the size of the
// tree that reading would build.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorlane {

class BinaryPlistValidator {
 public:
  static constexpr size_t kMaxDepth = 128;
  static constexpr uint64_t kMaxNodes = uint64_t{1} << 21;

  // None when the file is safe to hand to libplist, else what is wrong.
  static std::optional<std::string> validate(const uint8_t* data, size_t size);
};

}  // namespace quorlane
