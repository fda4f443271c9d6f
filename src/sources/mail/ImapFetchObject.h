#pragma once
// One value of a FETCH response: NIL, a string (quoted, literal or atom), a
// number or a parenthesised list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sources/mail/MailTempFile.h"

namespace quorlane {

struct ImapFetchObject {
  enum class Type { Nil = 0, String = 1, Number = 2, List = 3 };
  // Lists nest no deeper than this (a body structure rarely passes ten);
  // deeper replies are refused.
  static constexpr int kMaxNesting = 64;

  Type type = Type::Nil;
  // A string's bytes as sent (a literal's may hold any byte).
  std::string stringValue;
  // A literal too large for memory: its bytes are in this file instead.
  std::shared_ptr<MailTempFile> file;
  uint64_t intValue = 0;
  std::vector<ImapFetchObject> objects;

  bool isString() const { return type == Type::String; }
  bool isNil() const { return type == Type::Nil; }
  bool isNumber() const { return type == Type::Number; }
  bool isList() const { return type == Type::List; }
};

}  // namespace quorlane
