#include "sources/gmail/GmailHelper.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/DocumentOpener.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/kits/signin/ServiceCall.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "sources/cloud/CloudServicesHelper.h"

namespace quorlane {

namespace {

constexpr const char* kUserPath = "/gmail/v1/users/me";

void setNetworkActivity(bool on) { ui::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

const std::shared_ptr<GmailHelper>& GmailHelper::shared() {
  static const auto* helper = new std::shared_ptr<GmailHelper>(std::make_shared<GmailHelper>());
  return *helper;
}

kits::GoogleService& GmailHelper::gmailService() {
  static kits::GoogleService* service = [] {
    auto* made = new kits::GoogleService();
    made->setRetryEnabled(true);
    return made;
  }();
  return *service;
}

void GmailHelper::post(const char* name) { NotificationCenter::defaultCenter().post(name, this); }

void GmailHelper::signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                                          const std::optional<std::string>& error) {
  auto told = session_.answered(user, error);
  if (!session_.signedIn()) {
    post(kRefreshButton);
    if (told) reportError("signIn", *told);
    return;
  }
  gmailService().setAuthorizer(user->accessToken);
  post(kRefreshButton);
  loadLabelsList();
}

void GmailHelper::signOut() {
  kits::GoogleSignIn::sharedInstance().disconnect();
  gmailService().setAuthorizer(std::nullopt);
  post(kRefreshButton);
}

bool GmailHelper::userIsAuthorized() {
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  if (!signIn.hasPreviousSignIn()) return false;
  signIn.signInSilently();
  return true;
}

void GmailHelper::showError(const std::string& error) {
  errorAlert_ = std::make_shared<ui::AlertView>("Error", error, shared(), "Ok");
  errorAlert_->show();
}

void GmailHelper::reportError(const std::string& function, const std::string& error) {
  showError(error);
  QLOG_ERROR("{}: An error occurred: {}", function, error);
}

void GmailHelper::loadLabelsList() {
  auto& service = gmailService();
  if (!service.hasAuthorizer()) {
    kits::GoogleSignIn::sharedInstance().signInSilently();
    return;
  }
  service.cancelAll();
  service.executeQuery(std::string(kUserPath) + "/labels",
                       [this](const nlohmann::json& reply, const std::optional<std::string>& error) {
                         if (error) {
                           reportError("loadLabelsList", *error);
                           return post(kListLoadFailed);
                         }
                         labelsListArray_.clear();
                         if (reply.contains("labels") && reply["labels"].is_array()) {
                           for (const auto& label : reply["labels"]) {
                             if (label.is_object()) labelsListArray_.push_back(label);
                           }
                         }
                         std::stable_sort(labelsListArray_.begin(), labelsListArray_.end(),
                                          [](const auto& a, const auto& b) { return kits::stringField(a, "name") < kits::stringField(b, "name"); });
                         post(kListLoadFinished);
                       });
}

void GmailHelper::loadMessagesListWithLabel(const std::string& labelId) {
  auto& service = gmailService();
  service.cancelAll();
  if (currentLabelID_ != labelId) nextPageToken_.reset();
  currentLabelID_ = labelId;
  std::string query = std::string(kUserPath) + "/messages?labelIds=" + kits::formEncode(labelId) +
                      "&includeSpamTrash=false&maxResults=" + std::to_string(kPageSize);
  if (nextPageToken_) query += "&pageToken=" + kits::formEncode(*nextPageToken_);
  service.executeQuery(query, [this](const nlohmann::json& reply, const std::optional<std::string>& error) {
    if (error) {
      // The token stays: the page that failed is the one asked for again.
      reportError("loadMessagesListWithLabel", *error);
      return post(kMessagesLoadFailed);
    }
    std::vector<std::string> ids;
    if (reply.contains("messages") && reply["messages"].is_array()) {
      for (const auto& message : reply["messages"]) {
        auto id = kits::stringField(message, "id");
        if (!id.empty()) ids.push_back(id);
      }
    }
    if (ids.empty()) return post(kNoMessages);
    requestArray_ = ids;
    messagesListArray_.clear();
    dict_.clear();
    failedIds_.clear();
    pageError_.reset();
    auto token = kits::stringField(reply, "nextPageToken");
    nextPageToken_ = token.empty() ? std::nullopt : std::optional<std::string>(token);
    for (const auto& id : ids) loadMessagesWithID(id);
  });
}

void GmailHelper::loadMessagesWithID(const std::string& messageId) {
  std::string query = std::string(kUserPath) + "/messages/" + kits::formEncode(messageId) +
                      "?format=full&metadataHeaders=Date&metadataHeaders=From&metadataHeaders=Subject";
  gmailService().executeQuery(query, [this, messageId](const nlohmann::json& reply,
                                                       const std::optional<std::string>& error) {
    // A reply for a message of an earlier page is no part of this one.
    if (std::find(requestArray_.begin(), requestArray_.end(), messageId) == requestArray_.end()) return;
    if (error) {
      QLOG_ERROR("loadMessagesWithID: An error occurred: {}", *error);
      failedIds_.insert(messageId);
      if (!pageError_) pageError_ = *error;
    } else {
      dict_[messageId] = reply;
    }
    finishPageIfComplete();
  });
}

void GmailHelper::finishPageIfComplete() {
  if (dict_.size() + failedIds_.size() < requestArray_.size()) return;
  // The messages that came show, whatever became of the others; the user
  // hears once why some are missing.
  messagesListArray_.clear();
  for (const auto& id : requestArray_) {
    if (auto found = dict_.find(id); found != dict_.end()) messagesListArray_.push_back(found->second);
  }
  auto error = std::exchange(pageError_, std::nullopt);
  failedIds_.clear();
  post(kMessagesLoadFinished);
  messagesListArray_.clear();
  dict_.clear();
  if (error) showError(*error);
}

std::function<void()> GmailHelper::loadMessageAttachment(const std::string& attachmentId, const std::string& messageId,
                                                         const std::string& fileName, std::function<void()> done) {
  // Only letters and digits: the extension comes from the mail and names a
  // file of ours.
  std::string extension;
  if (auto dot = fileName.rfind('.'); dot != std::string::npos) {
    for (char c : fileName.substr(dot + 1)) {
      if (std::isalnum(static_cast<unsigned char>(c))) extension += c;
    }
  }
  std::string query = std::string(kUserPath) + "/messages/" + kits::formEncode(messageId) + "/attachments/" +
                      kits::formEncode(attachmentId);
  setNetworkActivity(true);
  auto ticket = gmailService().executeQuery(
      query, [this, extension, fileName, done = std::move(done)](const nlohmann::json& reply,
                                                                 const std::optional<std::string>& error) {
        setNetworkActivity(false);
        if (done) done();
        if (error) return reportError("loadMessageAttachment", *error);
        auto bytes = kits::decodeBase64Url(kits::stringField(reply, "data"));
        if (!bytes) return reportError("loadMessageAttachment", "The attachment's data is not readable.");
        auto path = CloudServicesHelper::saveToTemp("tempFile." + extension, *bytes, true);
        if (!path) return reportError("loadMessageAttachment", localized("cloud.save-failed.message"));
        // The copy's name is ours: what is said of it names the attachment
        // as the mail lists it.
        auto opener = DocumentOpener::shared();
        if (!opener) return QLOG_ERROR("{} not printed: no document opener", path->string());
        opener->openFile(*path, fileName);
      });
  return [ticket] {
    ticket->cancel();
    setNetworkActivity(false);
  };
}

bool GmailHelper::messageHasAttachment(const std::string& fileName) {
  auto dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  auto type = uttype::preferredTypeForExtension(fileName.substr(dot + 1));
  if (!type) return false;
  for (const char* printable : {uttype::kImage, uttype::kPDF, uttype::kWordDocx, uttype::kExcelXlsx,
                                uttype::kPowerPointPptx, uttype::kWordDoc, uttype::kExcelXls, uttype::kPowerPointPpt}) {
    if (uttype::conformsTo(*type, printable)) return true;
  }
  return false;
}

ui::Size GmailHelper::getTextSize(const std::string& text, double width, double height) {
  auto size = Utils::getTextSize(text, width, height);
  return {size.width, size.height};
}

std::shared_ptr<ui::Label> GmailHelper::noMessagesViewWithHeight(double height, double width) {
  std::string text = localized("gmail.no.messages");
  auto size = getTextSize(text, width, height);
  auto label = ui::make<ui::Label>(ui::Rect{width / 2 - size.width / 2, 40, size.width, size.height});
  label->setText(text);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::lightGrayColor());
  return label;
}

std::shared_ptr<ui::View> GmailHelper::loadMessagesViewWithHeight(double height, double width, double top) {
  std::string text = localized("loading.file.text");
  auto size = getTextSize(text, width, height);
  auto indicator = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  indicator->setFrame({0, 0, size.height, size.height});
  indicator->startAnimating();
  auto label = ui::make<ui::Label>(ui::Rect{size.height + 2, 0, size.width, size.height});
  label->setText(text);
  label->setTextColor(ui::Color::lightGrayColor());
  double total = size.width + size.height + 2;
  auto container = ui::make<ui::View>(ui::Rect{width / 2 - total / 2, top, total, size.height});
  container->addSubview(indicator);
  container->addSubview(label);
  return container;
}

}  // namespace quorlane
