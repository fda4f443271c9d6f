#pragma once
// The Gmail client of the program: mirrors the Google sign-in into the
// Gmail service, lists the labels, fetches a label's messages a page of 20 at
// a time (all gets of a page at once, the page kept in list order), and
// prints an attachment. Results reach the screens as notifications; while
// one is delivered, the lists below hold its data. A failed request is told
// once and ends with a notification too, so a screen never waits for good.
// Main thread only.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/kits/google/GoogleService.h"
#include "platform/kits/signin/GoogleSession.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Geometry.h"

namespace quorlane {

namespace ui {
class Label;
class View;
}  // namespace ui

class GmailHelper : public kits::GoogleSignInDelegate, public ui::AlertViewDelegate {
 public:
  static constexpr const char* kScope = "https://www.googleapis.com/auth/gmail.readonly";
  static constexpr int kPageSize = 20;
  // Notifications, posted with the helper as object.
  static constexpr const char* kRefreshButton = "refreshButton";
  static constexpr const char* kListLoadFinished = "listLoadFinished";
  static constexpr const char* kNoMessages = "noMessages";
  static constexpr const char* kMessagesLoadFinished = "messagesLoadFinished";
  // The label list, or a label's list of messages, could not be had (the
  // user was told why).
  static constexpr const char* kListLoadFailed = "listLoadFailed";
  static constexpr const char* kMessagesLoadFailed = "messagesLoadFailed";

  static const std::shared_ptr<GmailHelper>& shared();
  static kits::GoogleService& gmailService();

  void signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                               const std::optional<std::string>& error) override;
  void signOut();
  bool userIsAuthorized();
  // Renews the kept sign-in for the Gmail screen; a renewal that fails is
  // told, and the screen shows the signed-out state.
  void signInSilently() { session_.signInSilently(); }
  const kits::GoogleSession& session() const { return session_; }

  void loadLabelsList();
  void loadMessagesListWithLabel(const std::string& labelId);
  void loadMessagesWithID(const std::string& messageId);
  // Fetches an attachment into Temp and opens it; what is said of it names
  // it `fileName`, as the mail lists it. `done` runs once the download has
  // ended, whatever came of it. Answers how to stop it: `done` then never runs.
  std::function<void()> loadMessageAttachment(const std::string& attachmentId, const std::string& messageId,
                                              const std::string& fileName, std::function<void()> done);
  // Whether a part with this file name is a printable attachment (an image,
  // PDF or office document, by the type of its extension).
  static bool messageHasAttachment(const std::string& fileName);

  static ui::Size getTextSize(const std::string& text, double width, double height);
  static std::shared_ptr<ui::Label> noMessagesViewWithHeight(double height, double width);
  static std::shared_ptr<ui::View> loadMessagesViewWithHeight(double height, double width, double top);

  const std::vector<nlohmann::json>& labelsListArray() const { return labelsListArray_; }
  const std::vector<std::string>& requestArray() const { return requestArray_; }
  const std::vector<nlohmann::json>& messagesListArray() const { return messagesListArray_; }
  const std::optional<std::string>& nextPageToken() const { return nextPageToken_; }
  void setNextPageToken(std::optional<std::string> token) { nextPageToken_ = std::move(token); }
  const std::optional<std::string>& currentLabelID() const { return currentLabelID_; }
  const std::shared_ptr<ui::AlertView>& errorAlert() const { return errorAlert_; }

 private:
  void showError(const std::string& error);
  void reportError(const std::string& function, const std::string& error);
  void post(const char* name);
  // Once every get of the page has ended: posts the messages that came, in
  // list order, and tells the first failure.
  void finishPageIfComplete();

  std::vector<nlohmann::json> labelsListArray_;
  std::vector<std::string> requestArray_;
  std::map<std::string, nlohmann::json> dict_;
  // The gets of the current page that failed, and why the first one did.
  std::set<std::string> failedIds_;
  std::optional<std::string> pageError_;
  std::vector<nlohmann::json> messagesListArray_;
  std::shared_ptr<ui::AlertView> errorAlert_;
  std::optional<std::string> currentLabelID_;
  std::optional<std::string> nextPageToken_;
  kits::GoogleSession session_;
};

}  // namespace quorlane
