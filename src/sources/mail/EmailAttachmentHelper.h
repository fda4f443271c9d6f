#pragma once
// Receives the completion of an attachment download for the message screen,
// so the screen's own fetches and the attachment's stay apart.

#include <cstddef>
#include <memory>
#include <string>

#include "sources/mail/ImapClient.h"

namespace quorlane {

class EmailAttachmentHelperDelegate {
 public:
  virtual ~EmailAttachmentHelperDelegate() = default;
  virtual void attachmentHelper_FetchFinished() = 0;
  // The download failed with the server's or the connection's text; `show`
  // as ImapClient::imap_Error has it.
  virtual void attachmentHelper_Failed(const std::string& text, bool show) = 0;
};

class EmailAttachmentHelper : public ImapClient {
 public:
  std::weak_ptr<EmailAttachmentHelperDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<EmailAttachmentHelperDelegate> delegate) { delegate_ = std::move(delegate); }
  size_t attachmentIndex() const { return attachmentIndex_; }
  void setAttachmentIndex(size_t index) { attachmentIndex_ = index; }

  void imap_UidFetchFinished() override {
    if (auto delegate = delegate_.lock()) delegate->attachmentHelper_FetchFinished();
  }
  void imap_Error(const std::string& text, bool show) override {
    if (auto delegate = delegate_.lock()) delegate->attachmentHelper_Failed(text, show);
  }

 private:
  std::weak_ptr<EmailAttachmentHelperDelegate> delegate_;
  size_t attachmentIndex_ = 0;
};

}  // namespace quorlane
