/*
 * Converts parsed JSON into the program's Value tree and reads typed members out of arrays and
 * dictionaries of Values. Each accessor finds the element through elementAt or valueForKey, then
 * asks the Value for the wanted type. The pointer it returns points into the container, so it
 * stays valid only while that container is unchanged. dictionaryWithData parses text with
 * nlohmann::json and bounds nesting twice: once in the parser callback and again in the recursive
 * fromJson.
 */
#include "core/util/ValueAccessors.h"

#include <nlohmann/json.hpp>

namespace quorlane {

namespace {

// Replies nest a few levels; anything deeper is refused rather than recursed into.
constexpr int kMaxJsonDepth = 256;

const Value* elementAt(const ValueArray& array, int32_t index) {
  // Negative indexes are refused before the cast, which would turn them into huge sizes.
  if (index < 0 || static_cast<size_t>(index) >= array.size()) return nullptr;
  return &array[static_cast<size_t>(index)];
}

const Value* valueForKey(const ValueDict& dict, const std::string& key) {
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &it->second;
}

std::optional<Value> fromJson(const nlohmann::json& json, int depth) {
  // Each array or object level adds one to depth; input nested any deeper gives none for the whole
  // document.
  if (depth > kMaxJsonDepth) return std::nullopt;
  switch (json.type()) {
    case nlohmann::json::value_t::null: return Value();
    case nlohmann::json::value_t::boolean: return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer: return Value(json.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
      auto u = json.get<uint64_t>();
      // Unsigned values up to INT64_MAX stay integers; larger ones become doubles and may lose
      // their lowest digits, e.g. 2^64 - 1 becomes 18446744073709551616.0.
      if (u <= static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<int64_t>(u));
      return Value(static_cast<double>(u));
    }
    case nlohmann::json::value_t::number_float: return Value(json.get<double>());
    case nlohmann::json::value_t::string: return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
      ValueArray array;
      for (const auto& element : json) {
        auto value = fromJson(element, depth + 1);
        // One element that cannot be converted fails the whole conversion rather than leaving a
        // gap.
        if (!value) return std::nullopt;
        array.push_back(std::move(*value));
      }
      return Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
      ValueDict dict;
      for (const auto& [key, element] : json.items()) {
        auto value = fromJson(element, depth + 1);
        if (!value) return std::nullopt;
        dict.insert_or_assign(key, std::move(*value));
      }
      return Value(std::move(dict));
    }
    // Other kinds, such as binary or discarded values, give none.
    default: return std::nullopt;
  }
}

}  // namespace

const Value* objectPassingTest(const ValueArray& array, const std::function<bool(const Value&)>& test) {
  for (const auto& element : array) {
    if (test(element)) return &element;
  }
  return nullptr;
}

const ValueDict* dictionaryAtIndex(const ValueArray& array, int32_t index) {
  auto element = elementAt(array, index);
  return element ? element->dict() : nullptr;
}

const ValueArray* arrayAtIndex(const ValueArray& array, int32_t index) {
  auto element = elementAt(array, index);
  return element ? element->array() : nullptr;
}

const std::string* stringAtIndex(const ValueArray& array, int32_t index) {
  auto element = elementAt(array, index);
  return element ? element->string() : nullptr;
}

const ValueDict* dictionaryForKey(const ValueDict& dict, const std::string& key) {
  auto value = valueForKey(dict, key);
  return value ? value->dict() : nullptr;
}

const ValueArray* arrayForKey(const ValueDict& dict, const std::string& key) {
  auto value = valueForKey(dict, key);
  return value ? value->array() : nullptr;
}

const std::string* stringForKey(const ValueDict& dict, const std::string& key) {
  auto value = valueForKey(dict, key);
  return value ? value->string() : nullptr;
}

const Value* numberForKey(const ValueDict& dict, const std::string& key) {
  auto value = valueForKey(dict, key);
  // Booleans pass as numbers; a numeric string does not.
  if (!value || !(value->is<int64_t>() || value->is<double>() || value->is<bool>())) return nullptr;
  return value;
}

std::optional<ValueDict> dictionaryWithData(std::string_view json) {
  // The parser's own depth counter stops hostile nesting before it builds it.
  bool tooDeep = false;
  auto guard = [&](int nesting, nlohmann::json::parse_event_t event, nlohmann::json&) {
    bool opens = event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    // Once set, tooDeep stays true, so every later event returns false and the parser keeps
    // nothing more; the check below then refuses the result.
    if (opens && nesting > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  auto parsed = nlohmann::json::parse(json.begin(), json.end(), guard, /*allow_exceptions=*/false);
  // Valid JSON whose top level is an array or a scalar also gives none.
  if (tooDeep || parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  auto value = fromJson(parsed, 0);
  if (!value || !value->dict()) return std::nullopt;
  return std::move(*value->dict());
}

}  // namespace quorlane
