#pragma once
// The Dropbox client: links the program to an account (the authorization page
// redirects back with a token, kept in the password store, when the redirect
// answers the link this client started, with its state), lists a folder and
// downloads a file. Replies come on the main thread. Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/signin/AuthorizationRequest.h"
#include "platform/kits/signin/ServiceCall.h"

namespace quorlane::kits {

// How a request failed: the transport or the service (network), or a path
// the service does not know (route, with the error's path part).
struct DropboxError {
  enum class Kind { Network, Route };
  Kind kind = Kind::Network;
  std::string description;
};

class DropboxClient {
 public:
  static constexpr const char* kAppKeyVariable = "QUORLANE_DROPBOX_APP_KEY";
  static constexpr const char* kDefaultAppKey = "q7lw2nc4h0xv9ke";
  static constexpr const char* kAuthUrlVariable = "QUORLANE_DROPBOX_AUTH_URL";
  static constexpr const char* kDefaultAuthUrl = "https://www.dropbox.com/oauth2/authorize";
  static constexpr const char* kApiUrlVariable = "QUORLANE_DROPBOX_API_URL";
  static constexpr const char* kDefaultApiUrl = "https://api.dropboxapi.com";
  static constexpr const char* kContentUrlVariable = "QUORLANE_DROPBOX_CONTENT_URL";
  static constexpr const char* kDefaultContentUrl = "https://content.dropboxapi.com";
  static constexpr const char* kPasswordService = "dropbox";

  using ListCompletion = std::function<void(const std::vector<nlohmann::json>& entries,
                                            const std::optional<DropboxError>& error)>;
  using DownloadCompletion = std::function<void(const std::optional<DropboxError>& error)>;

  static DropboxClient& shared();

  std::string appKey() const;
  // The scheme the authorization redirects to: "db-<app key>".
  std::string redirectScheme() const;
  // Starts linking: the authorization page, asked with a fresh state. None
  // when it cannot start.
  std::optional<std::string> beginAuthorization();
  // Ends the link that waits: the user closed its page.
  void cancelAuthorization() { authorization_.cancel(); }
  // Takes the redirect; answers whether it carried a token (the program is
  // linked now). A redirect of another program, one that answers no link
  // this client waits for, and one without token, is no.
  bool handleRedirectURL(const std::string& url);

  bool isLinked() const;
  void unlink();

  std::shared_ptr<ServiceCall> listFolder(const std::string& path, ListCompletion completion);
  // The entries of a listing's reply; none when it is no listing.
  static std::optional<std::vector<nlohmann::json>> entriesOf(const nlohmann::json& reply);
  // How a failed request failed.
  static DropboxError errorOf(const ServiceReply& reply);
  // Fetches the file at `path` into the local file `destination`.
  std::shared_ptr<ServiceCall> download(const std::string& path, const std::filesystem::path& destination,
                                        ServiceCall::Progress progress, DownloadCompletion completion);

 private:
  DropboxClient() = default;
  HttpRequest apiRequest(const std::string& url, const nlohmann::json& argument, bool inHeader) const;

  AuthorizationRequest authorization_{"Dropbox"};
};

}  // namespace quorlane::kits
