#pragma once
// The OneDrive (Live Connect) client: signs in with scopes through the
// authorization page (taking only the redirect of the sign-in it started,
// with its state, and trading its code with the PKCE verifier), keeps the
// refresh token in the password store and
// restores that sign-in by itself when made, and runs REST gets and downloads
// whose results carry the caller's user state back. Its delegate hears
// everything on the main thread. Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/signin/AuthorizationRequest.h"
#include "platform/kits/signin/ServiceCall.h"

namespace quorlane::kits {

class LiveOperation {
 public:
  const std::string& path() const { return path_; }
  const std::optional<std::string>& userState() const { return userState_; }
  // A get's reply.
  const nlohmann::json& result() const { return result_; }
  // Where a download's bytes are written.
  const std::filesystem::path& file() const { return file_; }
  void cancel();

 private:
  friend class LiveConnectClient;
  std::string path_;
  std::optional<std::string> userState_;
  nlohmann::json result_;
  std::filesystem::path file_;
  std::shared_ptr<ServiceCall> call_;
};

enum class LiveConnectSessionStatus { Unknown, Connected };

class LiveConnectDelegate {
 public:
  virtual ~LiveConnectDelegate() = default;
  virtual void authCompleted_session_userState(LiveConnectSessionStatus status,
                                               const std::optional<std::string>& userState) = 0;
  virtual void authFailed_userState(const std::string& error, const std::optional<std::string>& userState) = 0;
  virtual void liveOperationSucceeded(LiveOperation& operation) = 0;
  virtual void liveOperationFailed_operation(const std::string& error, LiveOperation& operation) = 0;
  virtual void liveDownloadOperationProgressed(uint64_t bytes, LiveOperation& operation) = 0;
};

class LiveConnectClient : public std::enable_shared_from_this<LiveConnectClient> {
 public:
  static constexpr const char* kClientIdVariable = "QUORLANE_ONEDRIVE_CLIENT_ID";
  static constexpr const char* kDefaultClientId = "4C1E7A0B93D2F658";
  static constexpr const char* kAuthUrlVariable = "QUORLANE_ONEDRIVE_AUTH_URL";
  static constexpr const char* kDefaultAuthUrl = "https://login.live.com/oauth20_authorize.srf";
  static constexpr const char* kTokenUrlVariable = "QUORLANE_ONEDRIVE_TOKEN_URL";
  static constexpr const char* kDefaultTokenUrl = "https://login.live.com/oauth20_token.srf";
  static constexpr const char* kApiUrlVariable = "QUORLANE_ONEDRIVE_API_URL";
  static constexpr const char* kDefaultApiUrl = "https://apis.live.net/v5.0";
  static constexpr const char* kRedirectURI = "https://login.live.com/oauth20_desktop.srf";
  static constexpr const char* kPasswordService = "onedrive";

  // Starts restoring a kept sign-in; the delegate hears the outcome.
  static std::shared_ptr<LiveConnectClient> create(std::weak_ptr<LiveConnectDelegate> delegate);
  // A token request still under way, with its retries, ends with the client.
  ~LiveConnectClient();

  std::string clientId() const;
  bool hasSession() const { return accessToken_.has_value(); }
  // Starts an interactive sign-in: the authorization page for `scopes`,
  // asked with a fresh state and code challenge. None when it cannot start.
  std::optional<std::string> beginAuthorization(const std::vector<std::string>& scopes);
  // Ends the sign-in that waits: the user closed its page.
  void cancelAuthorization() { authorization_.cancel(); }
  // Whether `url` ends an interactive sign-in (the desktop redirect).
  static bool isRedirect(const std::string& url);
  // Takes that redirect: exchanges its code for tokens; the delegate hears.
  // False, and nothing changes, when it answers no sign-in that waits.
  bool handleRedirectURL(const std::string& url);
  void logout();

  std::shared_ptr<LiveOperation> getWithPath(const std::string& path, std::optional<std::string> userState);
  // Fetches the content at `path` into the local file `destination`; the
  // delegate hears the bytes as they arrive.
  std::shared_ptr<LiveOperation> downloadFromPath(const std::string& path, const std::filesystem::path& destination,
                                                  std::optional<std::string> userState);

 private:
  explicit LiveConnectClient(std::weak_ptr<LiveConnectDelegate> delegate) : delegate_(std::move(delegate)) {}
  void requestToken(const std::string& form);
  std::shared_ptr<LiveOperation> run(const std::string& path, std::optional<std::string> userState,
                                     const std::filesystem::path& destination);

  std::weak_ptr<LiveConnectDelegate> delegate_;
  std::optional<std::string> accessToken_;
  std::shared_ptr<ServiceCall> tokenCall_;
  AuthorizationRequest authorization_{"OneDrive"};
};

}  // namespace quorlane::kits
