/*
 * Converts Date between Unix time and seconds since 2001-01-01 UTC by a fixed offset, and gives
 * Value's lenient typed accessors and its log rendering, each by inspecting which alternative the
 * variant holds.
 */
#include "platform/foundation/Value.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

namespace quorlane {

namespace {
// 2001-01-01T00:00:00Z in Unix time.
constexpr double kReferenceDateUnix = 978307200.0;
}

Date Date::now() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return fromUnixTime(std::chrono::duration<double>(since).count());
}

// Subtracts the offset: Unix time 978307260 becomes 60 seconds after the reference date.
Date Date::fromUnixTime(double seconds) { return Date{seconds - kReferenceDateUnix}; }

double Date::unixTime() const { return secondsSinceReferenceDate + kReferenceDateUnix; }

std::optional<bool> Value::boolean() const {
  if (auto b = std::get_if<bool>(&storage_)) return *b;
  // Integers count as booleans, nonzero as true; reals and texts do not.
  if (auto i = std::get_if<int64_t>(&storage_)) return *i != 0;
  return std::nullopt;
}

std::optional<Date> Value::date() const {
  if (auto d = std::get_if<Date>(&storage_)) return *d;
  return std::nullopt;
}

std::optional<int64_t> Value::integer() const {
  if (auto i = std::get_if<int64_t>(&storage_)) return *i;
  // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto d = std::get_if<double>(&storage_)) return static_cast<int64_t>(*d);
  if (auto b = std::get_if<bool>(&storage_)) return *b ? 1 : 0;
  return std::nullopt;
}

std::optional<double> Value::real() const {
  if (auto d = std::get_if<double>(&storage_)) return *d;
  if (auto i = std::get_if<int64_t>(&storage_)) return static_cast<double>(*i);
  if (auto b = std::get_if<bool>(&storage_)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

const Value* Value::find(const std::string& key) const {
  auto d = dict();
  if (!d) return nullptr;
  auto it = d->find(key);
  // Points into this value's own dictionary; it stays valid while this Value is alive and
  // unchanged.
  return it == d->end() ? nullptr : &it->second;
}

std::string Value::description() const {
  struct Describe {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      // %g keeps six significant digits: 1234567.0 prints as 1.23457e+06.
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    std::string operator()(bool b) const { return b ? "YES" : "NO"; }
    std::string operator()(const Date& d) const {
      char buf[40];
      // Dates appear as Unix time with milliseconds, so the reference date prints as
      // @978307200.000.
      std::snprintf(buf, sizeof buf, "@%.3f", d.unixTime());
      return buf;
    }
    // Data shows only its length, never its contents.
    std::string operator()(const Bytes& b) const { return "<" + std::to_string(b.size()) + " bytes>"; }
    std::string operator()(const ValueArray& a) const {
      std::string out = "(";
      for (size_t i = 0; i < a.size(); ++i) out += (i ? ", " : "") + a[i].description();
      return out + ")";
    }
    // Keys come in std::map order, sorted; texts, here and elsewhere, appear without quotes.
    std::string operator()(const ValueDict& d) const {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, v] : d) {
        out += (first ? "" : ", ") + k + " = " + v.description();
        first = false;
      }
      return out + "}";
    }
  };
  return std::visit(Describe{}, storage_);
}

}  // namespace quorlane
