#pragma once
// A property-list value: what settings, archives and notification user info hold.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorlane {

class Value;
using ValueArray = std::vector<Value>;
using ValueDict = std::map<std::string, Value>;
using Bytes = std::vector<uint8_t>;

// A point in time as the archive format stores it: seconds since 2001-01-01 UTC.
struct Date {
  double secondsSinceReferenceDate = 0;
  static Date now();
  static Date fromUnixTime(double seconds);
  double unixTime() const;
  bool operator==(const Date&) const = default;
  auto operator<=>(const Date&) const = default;
};

class Value {
 public:
  using Storage = std::variant<std::monostate, std::string, int64_t, double, bool, Date, Bytes, ValueArray, ValueDict>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(std::string s) : storage_(std::move(s)) {}
  Value(const char* s) : storage_(std::string(s)) {}
  Value(int v) : storage_(int64_t{v}) {}
  Value(int64_t v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(bool v) : storage_(v) {}
  Value(Date v) : storage_(v) {}
  Value(Bytes v) : storage_(std::move(v)) {}
  Value(ValueArray v) : storage_(std::move(v)) {}
  Value(ValueDict v) : storage_(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
  template <class T> bool is() const { return std::holds_alternative<T>(storage_); }

  // Typed access: a pointer to the stored value, or null when the type differs.
  const std::string* string() const { return std::get_if<std::string>(&storage_); }
  const Bytes* data() const { return std::get_if<Bytes>(&storage_); }
  const ValueArray* array() const { return std::get_if<ValueArray>(&storage_); }
  const ValueDict* dict() const { return std::get_if<ValueDict>(&storage_); }
  ValueArray* array() { return std::get_if<ValueArray>(&storage_); }
  ValueDict* dict() { return std::get_if<ValueDict>(&storage_); }
  std::optional<bool> boolean() const;
  std::optional<Date> date() const;
  // Numbers convert between integer and real; booleans count as 0 and 1.
  std::optional<int64_t> integer() const;
  std::optional<double> real() const;

  // Dictionary lookup; null when this is no dictionary or has no such key.
  const Value* find(const std::string& key) const;

  const Storage& storage() const { return storage_; }
  bool operator==(const Value& other) const { return storage_ == other.storage_; }

  // A readable one-line rendering for logs and test messages.
  std::string description() const;

 private:
  Storage storage_;
};

}  // namespace quorlane
