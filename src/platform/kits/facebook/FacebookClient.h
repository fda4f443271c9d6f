#pragma once
// The client of the social network's photo service: the signed-in user's
// access token (kept in the password store, never in the settings or the
// logs), the login dialog, the current profile, Graph requests and the share
// dialog. Every address and the application identifier can be set from the
// environment, so tests point the client at a local fake. Main thread only;
// every completion runs on the main thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/http/HttpClient.h"
#include "platform/kits/signin/AuthorizationRequest.h"

namespace quorlane::ui {
class ViewController;
}

namespace quorlane::kits {

struct FacebookProfile {
  std::string identifier;
  std::string name;
  // The square picture of the requested size.
  std::string pictureURL;
};

// How a login ended: signed in, cancelled by the user, or failed with a text.
struct FacebookLoginResult {
  bool cancelled = false;
  std::optional<std::string> error;
  bool succeeded() const { return !cancelled && !error; }
};

class FacebookClient {
 public:
  static constexpr const char* kAppIdVariable = "QUORLANE_FACEBOOK_APP_ID";
  static constexpr const char* kDefaultAppId = "436208973025117";
  static constexpr const char* kGraphUrlVariable = "QUORLANE_FACEBOOK_GRAPH_URL";
  static constexpr const char* kDefaultGraphUrl = "https://graph.facebook.com/v3.2/";
  static constexpr const char* kDialogUrlVariable = "QUORLANE_FACEBOOK_DIALOG_URL";
  static constexpr const char* kDefaultDialogUrl = "https://www.facebook.com/v3.2/dialog/";
  // Certificate authorities to trust for the service instead of the system's.
  static constexpr const char* kCaFileVariable = "QUORLANE_FACEBOOK_CA";
  // Where the access token lives in the password store (account: the app id).
  static constexpr const char* kPasswordService = "facebook-login";

  using LoginHandler = std::function<void(const FacebookLoginResult&)>;
  using GraphCompletion = std::function<void(const nlohmann::json& result, const std::optional<std::string>& error)>;
  using ProfileCompletion =
      std::function<void(const std::optional<FacebookProfile>& profile, const std::optional<std::string>& error)>;
  using DownloadCompletion =
      std::function<void(const std::optional<std::vector<uint8_t>>& bytes, const std::optional<std::string>& error)>;

  static FacebookClient& shared();

  std::string appId() const;
  std::string graphURL() const;
  std::string dialogURL() const;
  // "fb<app id>://authorize": where the login dialog sends its answer.
  std::string redirectURI() const;

  // Launch hook: takes up the token kept from an earlier run.
  void application_didFinishLaunching();
  // Open-URL hook: finishes a login whose answer came back as a link; false
  // for any other address, and for an answer no login waits for.
  bool application_openURL(const std::string& url);

  std::optional<std::string> currentAccessToken() const { return accessToken_; }

  // Shows the login dialog over `from` and asks for `permissions`. A login
  // already running is cancelled first.
  void logIn(const std::vector<std::string>& permissions, const std::shared_ptr<ui::ViewController>& from,
             LoginHandler handler);
  // The dialog's answer (the redirect address), whichever way it arrived;
  // false when `url` is not the redirect or not that of the login that
  // waits, which is then refused and changes nothing.
  bool finishLogin(const std::string& url);
  // Ends the running login as cancelled (the dialog's Cancel).
  void cancelLogin();
  // Forgets the token, here and in the password store.
  void logOut();

  // A Graph request with the signed-in user's token. A reply with an "error"
  // object, a failed transfer or a body that is no JSON object ends with an
  // error text. The request stops, answering nothing, when its task is
  // cancelled.
  std::shared_ptr<HttpTask> graphRequest(const std::string& path, const std::map<std::string, std::string>& parameters,
                    const std::string& method, GraphCompletion completion);
  // "me" with its name and the square picture of `pictureSize` pixels.
  void loadCurrentProfile(int pictureSize, ProfileCompletion completion);
  // Fetches a picture or photo address.
  void download(const std::string& url, DownloadCompletion completion);

  // The browser address of the feed dialog that shares `link`.
  std::string feedDialogURL(const std::string& link) const;
  // Opens the share dialog: the native one when the service's own program
  // can take it, else the feed dialog in the desktop browser.
  void showShareDialog(const std::string& link);

 private:
  FacebookClient() = default;
  void setAccessToken(std::optional<std::string> token);
  void endLogin(const FacebookLoginResult& result);

  std::optional<std::string> accessToken_;
  LoginHandler loginHandler_;
  AuthorizationRequest loginRequest_{"Facebook"};
  std::shared_ptr<ui::ViewController> loginDialog_;
};

}  // namespace quorlane::kits
