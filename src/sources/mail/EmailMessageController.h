#pragma once
// Shows one message and makes it printable: plain text through a text page
// provider, HTML through a PDF of the web view, a message with no text (a
// photo on its own) through its attachment. Attachments a preview prints
// (PDF, pictures, office documents) are saved into Temp and opened like any
// document handed to the program, which removes the copy when done; pages
// and texts show in a screen of this kind, as inert as a message; others are
// refused before they are fetched. Serves IMAP messages (by uid), their
// attachments and Gmail messages (prepared HTML and attachment list).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheet.h"
#include "screens/controllers/CustomViewController.h"
#include "sources/mail/EmailAttachmentHelper.h"
#include "sources/mail/ImapClient.h"

namespace quorlane {

namespace web {
class WebView;
}
class ImapBodypart;
class ImapMessage;
class TextPageProvider;
class TopBar;
class TopbarGraphicButton;

class EmailMessageController : public CustomViewController,
                               public ImapClient,
                               public ui::ActionSheetDelegate,
                               public EmailAttachmentHelperDelegate {
 public:
  // A Gmail attachment: [attachment id, file name].
  using GmailAttachment = std::pair<std::string, std::string>;
  // Opens a Gmail attachment: attachment id, message id, the file name as
  // the mail lists it, and what runs once the download has ended. Answers
  // how to stop the download (what was to run at its end then never runs).
  using GmailAttachmentLoader = std::function<std::function<void()>(
      const std::string& attachmentId, const std::string& messageId, const std::string& fileName,
      std::function<void()> done)>;

  EmailMessageController();
  ~EmailMessageController() override;

  // The Gmail screens install how an attachment of theirs is fetched.
  static void setGmailAttachmentLoader(GmailAttachmentLoader loader);

  uint32_t uid() const { return uid_; }
  void setUid(uint32_t uid) { uid_ = uid; }
  // A Gmail message's prepared HTML; shown instead of fetching over IMAP.
  const std::optional<Bytes>& htmlData() const { return htmlData_; }
  void setHtmlData(std::optional<Bytes> data) { htmlData_ = std::move(data); }
  const std::vector<GmailAttachment>& gmailAttachArray() const { return gmailAttachArray_; }
  void setGmailAttachArray(std::vector<GmailAttachment> attachments) { gmailAttachArray_ = std::move(attachments); }
  const std::string& gmailMessageID() const { return gmailMessageID_; }
  void setGmailMessageID(std::string messageId) { gmailMessageID_ = std::move(messageId); }
  // The print text of a plain-text message; none for HTML and Gmail messages.
  const std::optional<std::string>& textContent() const { return textContent_; }
  const std::vector<std::shared_ptr<ImapBodypart>>& attachments() const { return attachments_; }
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  const std::shared_ptr<TopbarGraphicButton>& btnAttach() const { return btnAttach_; }
  // The HTML the web view was last given.
  const std::string& shownHtml() const { return shownHtml_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Leaving, the screen stops its attachment's download; what the mail
  // server still answers it is dropped.
  void willMoveToParentViewController(ui::ViewController* parent) override;

  void getMessageContent();
  void btnPrint_Touched();
  void btnAttach_Touched();
  void handleAttachment(size_t index);
  // Saves the part under a fresh random name in Temp and opens it, or shows
  // a page or a text in a screen of its own; answers the file written, none
  // when nothing was written.
  std::optional<std::string> handleAttachmentData(const std::shared_ptr<ImapBodypart>& part);
  // Whether the program can print the part once saved.
  static bool canPrintAttachment(const ImapBodypart& part);
  // Whether the part, once saved, opens in a print preview of its own.
  static bool opensInPreview(const ImapBodypart& part);

  // Text and HTML for showing and printing.
  static std::string processTextForHtml(const std::string& text);
  static size_t positionIn(const std::string& html, const std::string& tag);
  // `note`: a line about text that could not be read, shown under the date.
  static std::string processHtml(const std::string& html, const ImapMessage& message, const std::string& note = {});
  static std::string processTextForPrint(const std::string& text, const ImapMessage& message,
                                         const std::string& note = {});
  // The file extension an attachment is saved with.
  static std::string extensionForPart(const ImapBodypart& part);

  void actionSheet_clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
  void attachmentHelper_FetchFinished() override;
  void attachmentHelper_Failed(const std::string& text, bool show) override;
  void imap_UidFetchFinished() override;
  void imap_Error(const std::string& text, bool show) override;

 private:
  void showHtml(const std::string& html);
  // Shows a page or a text attachment in a new screen of this kind.
  void showAttachment(ImapBodypart& part);
  void openGmailAttachment(size_t index);
  // The attachment button waits while an attachment is on its way: one
  // choice fetches one attachment.
  void setFetchingAttachment(bool fetching);
  // Whether the user has left the screen: an answer then acts no more.
  bool hasLeft() const { return hasLeftSince(shownVisit_); }

  uint32_t uid_ = 0;
  std::optional<Bytes> htmlData_;
  std::vector<GmailAttachment> gmailAttachArray_;
  std::string gmailMessageID_;
  std::optional<std::string> textContent_;
  std::vector<std::shared_ptr<ImapBodypart>> attachments_;
  std::shared_ptr<TopBar> topBar_;
  std::shared_ptr<TopbarGraphicButton> btnAttach_;
  std::shared_ptr<web::WebView> webView_;
  std::shared_ptr<TextPageProvider> textPageProvider_;
  std::shared_ptr<EmailAttachmentHelper> attachmentHelper_;
  std::shared_ptr<ui::ActionSheet> actionSheet_;
  // Stops the Gmail attachment on its way; empty when none is.
  std::function<void()> stopGmailDownload_;
  uint64_t shownVisit_ = 0;
  std::string shownHtml_;
  bool requestedBodystructure_ = false;
  bool requestedContentPart_ = false;
  // A fetch of the message is under way.
  bool fetching_ = false;
  // Print was tapped before the message had come: it prints once it has.
  bool printWhenFetched_ = false;
  // The message's structure is known and holds no text to show.
  bool hasNoText_ = false;
  // An attachment is on its way.
  bool fetchingAttachment_ = false;
};

}  // namespace quorlane
