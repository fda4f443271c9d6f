#pragma once
// One value of a FETCH response: NIL, a string (quoted, literal or atom), a
// number or a parenthesised list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/mail/MailTempFile.h"

namespace quorlane {

struct ImapFetchObject {
  enum class Type { Nil = 0, String = 1, Number = 2, List = 3 };
  // Lists nest no deeper than this (a body structure rarely passes ten);
  // deeper replies are refused.
  static constexpr int kMaxNesting = 64;

  Type type = Type::Nil;
  // A string's own bytes, when it was not read from a response (a quoted
  // one with its escapes undone).
  std::string stringValue;
  // A string's bytes where they lie in the response being handled (a quoted
  // one's escapes undone there): a reply of large or many strings is never
  // copied on its way to the model, which keeps what it needs. Valid only
  // while that response is handled.
  std::optional<std::string_view> inResponse;
  // A literal too large for memory: its bytes are in this file instead.
  std::shared_ptr<MailTempFile> file;
  uint64_t intValue = 0;
  std::vector<ImapFetchObject> objects;

  // A string's bytes as sent, wherever they are held (a literal's may hold
  // any byte).
  std::string_view text() const { return inResponse ? *inResponse : std::string_view(stringValue); }
  bool isString() const { return type == Type::String; }
  bool isNil() const { return type == Type::Nil; }
  bool isNumber() const { return type == Type::Number; }
  bool isList() const { return type == Type::List; }
};

}  // namespace quorlane
