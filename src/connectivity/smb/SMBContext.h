#pragma once
// One SMB client context of the library, owned: every print job and every
// browse works on a context of its own. It carries the credentials record the
// authentication callback reads. Freed by close() or when the last reference
// goes.

#include <memory>
#include <mutex>

struct _SMBCCTX;
typedef struct _SMBCCTX SMBCCTX;

namespace quorlane {

class SMBAuth;

class SMBContext {
 public:
  // Takes over an initialised library context.
  explicit SMBContext(SMBCCTX* context);
  ~SMBContext();
  SMBContext(const SMBContext&) = delete;
  SMBContext& operator=(const SMBContext&) = delete;

  // The library context; null once closed.
  SMBCCTX* raw() const { return context_; }
  bool isOpen() const { return context_ != nullptr; }

  std::shared_ptr<const SMBAuth> userData() const;
  void setUserData(std::shared_ptr<const SMBAuth> auth);

  // Drops the cached server connections and frees the context, closing what
  // is still open on it. Safe to repeat.
  void close();

  // The context a library context belongs to (the authentication callback).
  static SMBContext* of(SMBCCTX* context);

 private:
  SMBCCTX* context_ = nullptr;
  mutable std::mutex mutex_;  // guards auth_: the callback runs on the library's thread
  std::shared_ptr<const SMBAuth> auth_;
};

}  // namespace quorlane
