#pragma once
// Typed access to the arrays and dictionaries of JSON replies and settings:
// an element of the wrong type, an index out of range or an absent key give
// none, never an error.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace quorlane {

// The first element the test accepts, or null.
const Value* objectPassingTest(const ValueArray& array, const std::function<bool(const Value&)>& test);

const ValueDict* dictionaryAtIndex(const ValueArray& array, int32_t index);
const ValueArray* arrayAtIndex(const ValueArray& array, int32_t index);
const std::string* stringAtIndex(const ValueArray& array, int32_t index);

const ValueDict* dictionaryForKey(const ValueDict& dict, const std::string& key);
const ValueArray* arrayForKey(const ValueDict& dict, const std::string& key);
const std::string* stringForKey(const ValueDict& dict, const std::string& key);
// Integers, reals and booleans count as numbers.
const Value* numberForKey(const ValueDict& dict, const std::string& key);

// The JSON document when it is an object, or none (also for malformed JSON).
std::optional<ValueDict> dictionaryWithData(std::string_view json);

}  // namespace quorlane
