#include "sources/gmail/GmailDetailController.h"

#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/kits/signin/ServiceCall.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/cells/EmailCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "sources/gmail/GmailHelper.h"
#include "sources/mail/EmailMessageController.h"
#include "sources/mail/ImapMessage.h"
#include "sources/mail/MailDateFormat.h"
#include "sources/mail/MailText.h"

namespace quorlane {

namespace {

void setNetworkActivity(bool on) { ui::Application::shared().setNetworkActivityIndicatorVisible(on); }

// A part's own body data, decoded; none when it has none.
std::optional<Bytes> bodyData(const nlohmann::json& part) {
  if (!part.is_object() || !part.contains("body")) return std::nullopt;
  auto data = kits::stringField(part["body"], "data");
  if (data.empty()) return std::nullopt;
  return kits::decodeBase64Url(data);
}

bool isTextPart(const nlohmann::json& part) {
  auto type = kits::stringField(part, "mimeType");
  return type == "text/plain" || type == "text/html";
}

const nlohmann::json& partsOf(const nlohmann::json& part) {
  static const nlohmann::json none = nlohmann::json::array();
  return part.is_object() && part.contains("parts") && part["parts"].is_array() ? part["parts"] : none;
}

// Deeper than any mail nests its parts.
constexpr int kMaxDepth = 32;

// The part whose text shows, as on the IMAP screens: an "alternative"'s
// HTML before its plain text, at any depth; of every other kind ("mixed",
// "related", "signed") the first part.
const nlohmann::json* contentPart(const nlohmann::json& part, int depth = 0) {
  if (depth > kMaxDepth) return nullptr;
  const auto type = kits::stringField(part, "mimeType");
  if (!type.starts_with("multipart/")) return isTextPart(part) ? &part : nullptr;
  const auto& parts = partsOf(part);
  if (type == "multipart/alternative") {
    const nlohmann::json* plain = nullptr;
    for (const auto& child : parts) {
      const auto* content = contentPart(child, depth + 1);
      if (content && kits::stringField(*content, "mimeType") == "text/html") return content;
      if (content) plain = content;
    }
    return plain;
  }
  return parts.empty() ? nullptr : contentPart(parts.front(), depth + 1);
}

// The printable attachments among the parts, at any depth.
void collectAttachments(const nlohmann::json& part, std::vector<EmailMessageController::GmailAttachment>& into,
                        int depth = 0) {
  if (depth > kMaxDepth) return;
  for (const auto& child : partsOf(part)) {
    auto name = kits::stringField(child, "filename");
    if (GmailHelper::messageHasAttachment(name)) {
      into.emplace_back(kits::stringField(child.contains("body") ? child["body"] : nlohmann::json(), "attachmentId"),
                        name);
    }
    collectAttachments(child, into, depth + 1);
  }
}

// A date header as the list shows it: the short date, no time.
std::string shortDateOf(const std::string& value) {
  ImapMessage message;
  message.readHeaders("Date: " + value + "\r\n");
  auto date = message.date();
  return date ? MailDateFormat::shortDate(*date) : std::string();
}

}  // namespace

GmailDetailController::~GmailDetailController() { GmailHelper::shared()->setNextPageToken(std::nullopt); }

void GmailDetailController::willMoveToParentViewController(ui::ViewController* parent) {
  CustomTableViewController::willMoveToParentViewController(parent);
  if (parent) return;
  GmailHelper::gmailService().cancelAll();
  setNetworkActivity(false);
}

void GmailDetailController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  std::weak_ptr<GmailDetailController> weak = std::static_pointer_cast<GmailDetailController>(shared());
  auto& center = NotificationCenter::defaultCenter();
  pageObserver_ = center.addObserver(GmailHelper::kMessagesLoadFinished, nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->loadFinished();
  });
  emptyObserver_ = center.addObserver(GmailHelper::kNoMessages, nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->noMessages();
  });
  failureObserver_ = center.addObserver(GmailHelper::kMessagesLoadFailed, nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->loadFailed();
  });
  auto& table = tableView();
  table->setAlwaysBounceVertical(false);
  table->setTableFooterView(ui::make<ui::View>());
  if (DeviceTraits::isTablet()) {
    bool portrait = Utils::isPortrait();
    double height = portrait ? 960 : 582;
    loadMessages_ = GmailHelper::loadMessagesViewWithHeight(height, portrait ? 426 : 704, 40);
    noMessages_ = GmailHelper::noMessagesViewWithHeight(height, portrait ? 426 : 804);
  } else {
    loadMessages_ = GmailHelper::loadMessagesViewWithHeight(table->height(), table->width(), 40);
    noMessages_ = GmailHelper::noMessagesViewWithHeight(table->height(), table->width() + 20);
  }
  table->tableFooterView()->setHidden(true);
  loadMoreStatus_ = false;
  GmailHelper::shared()->loadMessagesListWithLabel(labelID_);
  table->addSubview(loadMessages_);
  setNetworkActivity(true);
}

void GmailDetailController::loadFinished() {
  loadMessages_->removeFromSuperview();
  // The helper empties its page right after this notification.
  const auto& page = GmailHelper::shared()->messagesListArray();
  for (const auto& message : page) {
    const auto& payload = message.is_object() && message.contains("payload") ? message["payload"] : nlohmann::json();
    performanceArray_.push_back(
        createLabelsForCell(payload.is_object() && payload.contains("headers") ? payload["headers"] : nlohmann::json()));
    messagesList_.push_back(message);
  }
  // Without a next page token the label has no more: the list reply would
  // start again from the first page.
  hasMore_ = GmailHelper::shared()->nextPageToken().has_value();
  loadMoreEnd();
}

void GmailDetailController::noMessages() {
  hasMore_ = false;
  loadMessages_->removeFromSuperview();
  if (messagesList_.empty()) tableView()->addSubview(noMessages_);
  loadMoreEnd();
}

void GmailDetailController::loadFailed() {
  hasMore_ = true;
  loadMessages_->removeFromSuperview();
  loadMoreEnd();
}

GmailDetailController::RowTexts GmailDetailController::createLabelsForCell(const nlohmann::json& headers) {
  RowTexts texts;
  if (!headers.is_array()) return texts;
  for (const auto& header : headers) {
    auto name = kits::stringField(header, "name");
    auto value = kits::stringField(header, "value");
    if (name == "From") {
      texts[0] = value.substr(0, value.find('<'));
    } else if (name == "Date") {
      texts[1] = shortDateOf(value);
    } else if (name == "Subject") {
      texts[2] = value;
    }
  }
  return texts;
}

namespace {
std::string escaped(std::string_view text) { return XmlElement::escapedXmlString(text, true); }
}  // namespace

Bytes GmailDetailController::prepareHTML(const Bytes& html, const nlohmann::json& messagePart) {
  auto texts = createLabelsForCell(messagePart.is_object() && messagePart.contains("headers") ? messagePart["headers"]
                                                                                              : nlohmann::json());
  static const std::string kLine =
      "color: #606060; font-weight: normal; font-family: Helvetica; font-size: 10pt; margin-bottom: 0.2em;";
  // The mail's texts are escaped: they are no markup of ours.
  std::string block =
      "<div style=\"color: #000000; font-weight: bold; font-family: Helvetica; font-size: 10pt; margin-bottom: "
      "0.2em;\">" +
      escaped(texts[2]) + "</div><div style=\"" + kLine + "\">From: " + escaped(texts[0]) + "</div><div style=\"" +
      kLine + "\">Date: " + escaped(texts[1]) + "</div><hr><br>";
  std::string text(html.begin(), html.end());
  // Right before "<body", so that a "</head>" in front of it stays whole.
  size_t at = text.find("<body");
  text.insert(at == std::string::npos ? 0 : at, block);
  return Bytes(text.begin(), text.end());
}

std::shared_ptr<ui::View> GmailDetailController::createViewForFooter() {
  auto footer = ui::make<ui::View>(ui::Rect{0, 0, view()->width(), EmailCell::preferredHeight()});
  footer->addSubview(GmailHelper::loadMessagesViewWithHeight(view()->height(), view()->width(), 10));
  return footer;
}

void GmailDetailController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (scrollView.contentHeight() - scrollView.height() - scrollView.contentOffset().y <= 0) loadMore();
}

void GmailDetailController::loadMore() {
  if (loadMoreStatus_ || !hasMore_) return;
  loadMoreStatus_ = true;
  setNetworkActivity(true);
  tableView()->setTableFooterView(createViewForFooter());
  tableView()->tableFooterView()->setHidden(false);
  loadMoreBegin();
}

void GmailDetailController::loadMoreBegin() { GmailHelper::shared()->loadMessagesListWithLabel(labelID_); }

void GmailDetailController::loadMoreEnd() {
  loadMoreStatus_ = false;
  setNetworkActivity(false);
  tableView()->tableFooterView()->setHidden(true);
  tableView()->reloadData();
}

int GmailDetailController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(messagesList_.size()); }

std::optional<double> GmailDetailController::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return EmailCell::preferredHeight();
}

std::shared_ptr<ui::TableViewCell> GmailDetailController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                         const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<EmailCell>(table.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) {
    cell = std::make_shared<EmailCell>(ui::TableViewCellStyle::Subtitle, "Cell");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    if (DeviceTraits::isTablet()) cell->textLabel()->setTextColor(ui::Color::blackColor());
  }
  if (size_t(path.row) >= performanceArray_.size()) return cell;
  const auto& texts = performanceArray_[size_t(path.row)];
  cell->textLabel()->setText(texts[0]);
  if (cell->detailTextLabel()) cell->detailTextLabel()->setText(texts[2]);
  if (cell->dateLabel()) cell->dateLabel()->setText(texts[1]);
  return cell;
}

void GmailDetailController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, false);
  if (size_t(path.row) >= messagesList_.size()) return;
  const auto& message = messagesList_[size_t(path.row)];
  const auto& payload = message.is_object() && message.contains("payload") ? message["payload"] : nlohmann::json();
  std::optional<Bytes> html;
  if (const auto* content = contentPart(payload)) {
    html = bodyData(*content);
    // Plain text shows and prints as written: escaped, line by line.
    if (html && kits::stringField(*content, "mimeType") == "text/plain") {
      const auto page = EmailMessageController::processTextForHtml(std::string(html->begin(), html->end()));
      html = Bytes(page.begin(), page.end());
    }
  }
  std::vector<EmailMessageController::GmailAttachment> attachments;
  collectAttachments(payload, attachments);
  auto screen = std::make_shared<EmailMessageController>();
  screen->setHtmlData(prepareHTML(html.value_or(Bytes()), payload));
  screen->setGmailAttachArray(std::move(attachments));
  screen->setGmailMessageID(kits::stringField(message, "id"));
  if (auto navigation = customNavigationController()) navigation->pushViewController(screen, true);
}

}  // namespace quorlane
