#include "sources/mail/EmailMessageController.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "core/DocumentOpener.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/ui/Application.h"
#include "platform/web/WebView.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/TextPageProvider.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/TopBar.h"
#include "sources/mail/Imap.h"
#include "sources/mail/MailDateFormat.h"

namespace quorlane {

namespace {

constexpr const char* kContentSubType = "email";
constexpr size_t kRandomNameLength = 20;
// Mail may carry scripts; nothing in a shown or printed message runs them.
constexpr const char* kNoScripts = "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\">";
constexpr const char* kViewport =
    "<meta name=\"viewport\" content=\"width=device-width; initial-scale=1\">"
    "<style> body { font-family: Helvetica; font-size: 11pt; }</style>";
constexpr const char* kDivStyle = "font-family:Helvetica; font-size:10pt; margin-bottom:0.2em;";

EmailMessageController::GmailAttachmentLoader& gmailLoader() {
  static EmailMessageController::GmailAttachmentLoader loader;
  return loader;
}

void setActivity(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }

std::string randomName() {
  static std::random_device device;
  static std::mt19937 engine(device());
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string name;
  for (size_t i = 0; i < kRandomNameLength; ++i) name.push_back(static_cast<char>(letter(engine)));
  return name;
}

std::string extensionOf(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Saves the part's content as a new file in `folder` under a fresh random
// name with `extension`; never replaces a file. Answers the path, or none
// with `error`.
std::optional<std::filesystem::path> saveNewFile(const std::filesystem::path& folder, const std::string& extension,
                                                 const ImapBodypart& part, std::string& error) {
  if (auto problem = Paths::ensureDirectory(folder)) {
    error = *problem;
    return std::nullopt;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto path = folder / (randomName() + "." + extension);
    if (part.dataFile()) {
      if (std::filesystem::exists(path)) continue;
      if (part.dataFile()->copyTo(path, error)) return path;
      return std::nullopt;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    const Bytes& data = *part.data();
    size_t done = 0;
    while (done < data.size()) {
      ssize_t written = ::write(fd, data.data() + done, data.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      done += static_cast<size_t>(written);
    }
    bool ok = done == data.size();
    if (!ok) error = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = std::strerror(errno);
    }
    if (ok) return path;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::nullopt;
  }
  error = "no free file name";
  return std::nullopt;
}

// Text from the message placed into the page: never markup of its own.
std::string escaped(std::string_view text) { return XmlElement::escapedXmlString(text, true); }

std::string sendersHtml(const ImapMessage& message) {
  std::string out;
  for (const auto& [name, address] : message.fromAddresses()) {
    auto mail = escaped(address);
    out += (out.empty() ? "" : ", ") + std::string("<b>") + escaped(name) + "</b> &lt;<a href=\"mailto:" +
           mail + "\">" + mail + "</a>&gt;";
  }
  return out;
}

}  // namespace

EmailMessageController::EmailMessageController() = default;

EmailMessageController::~EmailMessageController() {
  if (attachmentHelper_) attachmentHelper_->setDelegate({});
  if (actionSheet_) actionSheet_->dismissWithClickedButtonIndex(actionSheet_->cancelButtonIndex(), false);
}

void EmailMessageController::setGmailAttachmentLoader(GmailAttachmentLoader loader) {
  gmailLoader() = std::move(loader);
}

void EmailMessageController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  shownVisit_ = visit();
  // An attachment shown here comes titled with its name.
  if (title().empty()) setTitle(localized("email.message.title"));
  std::weak_ptr<EmailMessageController> weak = std::static_pointer_cast<EmailMessageController>(shared());
  topBar_ = TopBar::topBarWithSuperview(*view());
  topBar_->printButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnPrint_Touched();
      },
      ui::controlevent::TouchUpInside);
  btnAttach_ = ui::make<TopbarGraphicButton>(ui::Rect{topBar_->width() - 210, 6, 110, 32});
  btnAttach_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  btnAttach_->setHidden(true);
  btnAttach_->setTitle(localized("email.message.attachments"), ui::controlstate::Normal);
  btnAttach_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnAttach_Touched();
      },
      ui::controlevent::TouchUpInside);
  topBar_->addSubview(btnAttach_);

  textPageProvider_ = std::make_shared<TextPageProvider>();
  textPageProvider_->setContentSubType(kContentSubType);
  attachmentHelper_ = std::make_shared<EmailAttachmentHelper>();
  attachmentHelper_->setDelegate(std::static_pointer_cast<EmailAttachmentHelperDelegate>(weak.lock()));
  webView_ = ui::make<web::WebView>(ui::Rect{0, TopBar::kHeight, view()->width(), view()->height() - TopBar::kHeight});
  // A mail is the sender's content: shown and printed as it came, it runs
  // nothing, fetches nothing (no tracking pixel learns it was read) and never
  // turns into another page.
  webView_->setInert(true);
  view()->addSubview(webView_);

  if (htmlData_) {
    showHtml(std::string(htmlData_->begin(), htmlData_->end()));
    btnAttach_->setHidden(gmailAttachArray_.empty());
  } else {
    getMessageContent();
  }
}

void EmailMessageController::viewWillAppear(bool animated) {
  CustomViewController::viewWillAppear(animated);
  if (!webView_) return;
  webView_->setFrame({0, TopBar::kHeight, view()->width(), view()->height() - TopBar::kHeight});
  webView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
}

void EmailMessageController::willMoveToParentViewController(ui::ViewController* parent) {
  CustomViewController::willMoveToParentViewController(parent);
  if (parent || !stopGmailDownload_) return;
  std::exchange(stopGmailDownload_, nullptr)();
}

void EmailMessageController::showHtml(const std::string& html) {
  // Scripts stay off whatever the message's own head says: the policy leads.
  shownHtml_ = kNoScripts + html;
  webView_->loadHTMLString(shownHtml_, "");
}

void EmailMessageController::getMessageContent() {
  auto imap = globals().imap;
  auto message = imap ? imap->messageWithUid(uid_) : nullptr;
  auto self = std::static_pointer_cast<EmailMessageController>(shared());
  if (message && message->bodyStructure()) {
    auto part = message->findContentPart();
    attachments_ = message->findAttachments();
    btnAttach_->setHidden(attachments_.empty());
    hasNoText_ = !part;
    if (!part) return;
    if (part->hasData()) {
      std::string note;
      auto text = part->stringWithCharset(&note);
      if (part->contentType() == "text/plain") {
        textContent_ = processTextForPrint(text, *message, note);
        text = processTextForHtml(text);
      }
      showHtml(processHtml(text, *message, note));
    } else if (!requestedContentPart_) {
      requestedContentPart_ = true;
      if (auto code = message->codeForPart(part.get())) {
        setActivity(true);
        fetching_ = true;
        // PEEK: reading a message here never marks it read on the server.
        imap->uidFetch(self, uid_, "BODY.PEEK[" + *code + "]");
      }
    }
    return;
  }
  if (!requestedBodystructure_ && imap) {
    requestedBodystructure_ = true;
    setActivity(true);
    fetching_ = true;
    imap->uidFetch(self, uid_, "BODY");
    return;
  }
  Utils::alertError("Failed to fetch message");
}

void EmailMessageController::imap_UidFetchFinished() {
  setActivity(false);
  fetching_ = false;
  if (hasLeft()) return;
  getMessageContent();
  // A Print tapped while the message was on its way goes on now, unless
  // the structure just asked for the text, which it waits for too.
  if (printWhenFetched_ && !fetching_) {
    printWhenFetched_ = false;
    btnPrint_Touched();
  }
}

void EmailMessageController::imap_Error(const std::string& text, bool show) {
  setActivity(false);
  fetching_ = false;
  printWhenFetched_ = false;  // the alert says why nothing prints
  if (show && !hasLeft()) Utils::alertError(text);
}

std::string EmailMessageController::processTextForHtml(const std::string& text) {
  // Line by line as written, whichever line ends the sender used.
  std::string out;
  const std::string escapedText = XmlElement::escapedXmlString(text, false);
  out.reserve(escapedText.size());
  for (size_t at = 0; at < escapedText.size(); ++at) {
    if (escapedText[at] == '\r' && at + 1 < escapedText.size() && escapedText[at + 1] == '\n') continue;
    if (escapedText[at] == '\n') {
      out += "<br>";
    } else {
      out += escapedText[at];
    }
  }
  return "<html><body style=\"word-wrap:break-word\">" + out + "</body></html>";
}

size_t EmailMessageController::positionIn(const std::string& html, const std::string& tag) {
  const std::string lower = lowercase(html);
  const std::string wanted = lowercase("<" + tag);
  size_t open = lower.find(wanted);
  if (open == std::string::npos) return 0;
  size_t close = lower.find('>', open);
  return close == std::string::npos ? 0 : close + 1;
}

std::string EmailMessageController::processHtml(const std::string& html, const ImapMessage& message,
                                                const std::string& note) {
  std::string out = html;
  size_t htmlPosition = positionIn(out, "html");
  size_t headPosition = positionIn(out, "head");
  out.insert(headPosition ? headPosition : htmlPosition, kViewport);
  size_t bodyPosition = positionIn(out, "body");
  auto date = message.date();
  std::string block = std::string("<div style=\"color:#000000; font-weight:bold; ") + kDivStyle + "\">" +
                      escaped(message.subject().value_or("")) + "</div>" +
                      "<div style=\"color:#606060; font-weight:normal; " + kDivStyle + "\">From: " +
                      sendersHtml(message) + "</div>" + "<div style=\"color:#606060; font-weight:normal; " +
                      kDivStyle + "\">" + escaped(date ? MailDateFormat::medium(*date) : "") + "</div>" +
                      (note.empty() ? std::string()
                                    : "<div style=\"color:#a00000; " + std::string(kDivStyle) + "\">" + escaped(note) +
                                          "</div>") +
                      "<hr><br>";
  out.insert(bodyPosition ? bodyPosition : positionIn(out, "html"), block);
  return out;
}

std::string EmailMessageController::processTextForPrint(const std::string& text, const ImapMessage& message,
                                                        const std::string& note) {
  std::string senders;
  for (const auto& [name, address] : message.fromAddresses()) {
    senders += (senders.empty() ? "" : ", ") + name + " <" + address + ">";
  }
  auto date = message.date();
  return "Subject: " + message.subject().value_or("") + "\r\nFrom: " + senders +
         "\r\nDate: " + (date ? MailDateFormat::medium(*date) : "") + "\r\n" + (note.empty() ? "" : note + "\r\n") +
         "\r\n" + text;
}

void EmailMessageController::btnPrint_Touched() {
  if (textContent_) {
    textPageProvider_->setStrings({*textContent_});
    if (auto manager = globals().printManager) {
      manager->setPageProvider(textPageProvider_);
      manager->print();
    }
    return;
  }
  if (!shownHtml_.empty()) {
    if (webView_) MSFilesToPDF::shared()->savePDFFromWebView(*webView_, MSFilesToPDF::kOutputName);
    return;
  }
  // A message without text of its own (a photo sent on its own) prints its
  // attachment; an empty view would print a blank sheet.
  if (hasNoText_ && !attachments_.empty()) {
    handleAttachment(0);
  } else if (hasNoText_) {
    Utils::alertError(localized("email.message.nothing-to-print"));
  } else if (fetching_) {
    // Tapped before the message has come (a busy server or machine).
    QLOG_INFO("Print waits for the message to arrive");
    printWhenFetched_ = true;
  } else {
    // The message never came: the alert of its failure may be long gone.
    Utils::alertError(localized("email.message.not-loaded"));
  }
}

void EmailMessageController::btnAttach_Touched() {
  std::weak_ptr<ui::ActionSheetDelegate> delegate = std::static_pointer_cast<EmailMessageController>(shared());
  actionSheet_ = std::make_shared<ui::ActionSheet>(std::string("Attachments"), delegate, std::nullopt, std::nullopt);
  for (const auto& part : attachments_) actionSheet_->addButtonWithTitle(part->parameter("name").value_or(part->contentType()));
  for (const auto& attachment : gmailAttachArray_) actionSheet_->addButtonWithTitle(attachment.second);
  actionSheet_->setCancelButtonIndex(actionSheet_->addButtonWithTitle(localized("button.cancel")));
  actionSheet_->showFromRect(btnAttach_->frame(), topBar_.get(), true);
}

void EmailMessageController::actionSheet_clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex()) return;
  auto index = static_cast<size_t>(buttonIndex);
  if (htmlData_) {
    openGmailAttachment(index);
    return;
  }
  handleAttachment(index);
}

void EmailMessageController::openGmailAttachment(size_t index) {
  if (index >= gmailAttachArray_.size() || !gmailLoader() || stopGmailDownload_) return;
  const auto& [attachmentId, fileName] = gmailAttachArray_[index];
  setFetchingAttachment(true);
  stopGmailDownload_ = gmailLoader()(attachmentId, gmailMessageID_, fileName, whileShown([this] {
                                       stopGmailDownload_ = nullptr;
                                       setFetchingAttachment(false);
                                     }));
}

void EmailMessageController::setFetchingAttachment(bool fetching) {
  fetchingAttachment_ = fetching;
  if (btnAttach_) btnAttach_->setEnabled(!fetching);
}

void EmailMessageController::handleAttachment(size_t index) {
  // One attachment on its way at a time: a second Print or pick while it
  // comes would fetch and open it twice.
  if (index >= attachments_.size() || fetchingAttachment_) return;
  const auto& part = attachments_[index];
  // Known before anything is fetched: a song or an archive is never written.
  if (!canPrintAttachment(*part)) {
    Utils::alert(localized("unsupported.file.message"), localized("unsupported.file.title"));
    return;
  }
  if (part->hasData()) {
    handleAttachmentData(part);
    return;
  }
  auto imap = globals().imap;
  auto message = imap ? imap->messageWithUid(uid_) : nullptr;
  if (!message || !message->bodyStructure()) return;
  auto code = message->codeForPart(part.get());
  if (!code) return;
  setActivity(true);
  setFetchingAttachment(true);
  attachmentHelper_->setAttachmentIndex(index);
  imap->uidFetch(attachmentHelper_, uid_, "BODY.PEEK[" + *code + "]");
}

void EmailMessageController::attachmentHelper_FetchFinished() {
  setActivity(false);
  setFetchingAttachment(false);
  // An attachment that comes after the user left opens nothing.
  if (hasLeft()) return;
  auto index = attachmentHelper_->attachmentIndex();
  if (index < attachments_.size()) handleAttachmentData(attachments_[index]);
}

void EmailMessageController::attachmentHelper_Failed(const std::string& text, bool show) {
  setActivity(false);
  setFetchingAttachment(false);
  if (show && !hasLeft()) Utils::alertError(text);
}

std::string EmailMessageController::extensionForPart(const ImapBodypart& part) {
  auto name = part.parameter("name");
  std::string extension = name ? extensionOf(*name) : std::string();
  if (extension.empty()) extension = part.contentType() == "text/plain" ? "txt" : part.subtype();
  // Letters and digits only (mp3, 7z): nothing in the name can reach beyond it.
  bool letters = !extension.empty() && std::all_of(extension.begin(), extension.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  if (!letters) extension = "txt";
  // Office types' names often carry another extension: the type names them.
  const auto typed = uttype::documentExtensionForMediaType(part.contentType());
  if (typed && uttype::isOfficeDocument(uttype::documentKind(*typed))) return *typed;
  return extension;
}

bool EmailMessageController::canPrintAttachment(const ImapBodypart& part) {
  // What the document routing prints by its extension (images, PDF, office
  // documents, text), and mail text, which the browser shows.
  const auto type = part.contentType();
  return uttype::documentKind(lowercase(extensionForPart(part))) != uttype::DocumentKind::None ||
         type == "text/plain" || type == "text/html";
}

bool EmailMessageController::opensInPreview(const ImapBodypart& part) {
  const auto kind = uttype::documentKind(lowercase(extensionForPart(part)));
  return kind == uttype::DocumentKind::PDF || kind == uttype::DocumentKind::Image || uttype::isOfficeDocument(kind);
}

void EmailMessageController::showAttachment(ImapBodypart& part) {
  const std::string text = part.stringWithCharset();
  // A page shows as the page it is, anything else as its text.
  const std::string html = part.contentType() == "text/html" ? text : processTextForHtml(text);
  part.setData(std::nullopt);
  auto screen = std::make_shared<EmailMessageController>();
  screen->setTitle(part.parameter("name").value_or(part.contentType()));
  screen->setHtmlData(Bytes(html.begin(), html.end()));
  if (auto navigation = customNavigationController()) {
    navigation->pushViewController(screen, true);
  } else {
    pushDetailController(screen);
  }
}

std::optional<std::string> EmailMessageController::handleAttachmentData(const std::shared_ptr<ImapBodypart>& part) {
  if (!part || !part->hasData() || part->subtype().empty() || !canPrintAttachment(*part)) return std::nullopt;
  // An attachment no preview prints (a page, a text) would go to the
  // browser, where a sender's page runs its scripts, fetches what it names
  // and posts its forms. It shows here as inert as the message itself.
  if (!opensInPreview(*part)) {
    showAttachment(*part);
    return std::nullopt;
  }
  std::string error;
  // In Temp, a folder of the program's own copies: the preview, the
  // converter or the browser removes the copy once done with it, and a
  // start clears what a crash left.
  auto path = saveNewFile(Paths::temp(), extensionForPart(*part), *part, error);
  if (!path) {
    QLOG_ERROR("attachment not saved: {}", error);
    Utils::alertError(localized("email.message.attachment-failed") + "\n\n" + error);
    return std::nullopt;
  }
  // Opening it again fetches it again; the bytes need not stay in memory.
  part->setData(std::nullopt);
  // The copy's name is random: what is said of it names the attachment as
  // the mail lists it.
  const std::string name = part->parameter("name").value_or(part->contentType());
  if (auto opener = DocumentOpener::shared()) opener->openFile(*path, name);
  return path->string();
}

}  // namespace quorlane
