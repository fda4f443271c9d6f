/*
 * Connects to the OneDrive service: create() restores a sign-in from the refresh token kept in the
 * password store, or tells the delegate on a later main-loop turn that none is kept. An
 * interactive sign-in runs from beginAuthorization() to handleRedirectURL(), and both paths end in
 * requestToken(). requestToken() stores the access token and the new refresh token, or logs out on
 * a 400 reply. run() backs both getWithPath() and downloadFromPath(). It attaches the held access
 * token, if any, as a bearer header and reports to the delegate through callbacks that hold the
 * client only weakly.
 */
#include "platform/kits/onedrive/LiveConnectClient.h"

#include "platform/kits/signin/OAuth.h"
#include "platform/security/PasswordStore.h"

namespace quorlane::kits {

void LiveOperation::cancel() {
  if (call_) call_->cancel();
}

std::shared_ptr<LiveConnectClient> LiveConnectClient::create(std::weak_ptr<LiveConnectDelegate> delegate) {
  // The constructor is private, so std::make_shared cannot reach it. The client must be owned by a
  // shared_ptr before requestToken() calls shared_from_this().
  std::shared_ptr<LiveConnectClient> client(new LiveConnectClient(std::move(delegate)));
  auto kept = security::PasswordStore::shared().passwordForService(kPasswordService, client->clientId());
  if (kept) {
    client->requestToken("grant_type=refresh_token&client_id=" + formEncode(client->clientId()) +
                         "&redirect_uri=" + formEncode(kRedirectURI) + "&refresh_token=" + formEncode(*kept));
  } else {
    // Told after the caller has its client in hand, as a restore would be.
    std::weak_ptr<LiveConnectClient> weak = client;
    // The weak capture lets a client dropped before the posted task runs end quietly, without
    // telling the delegate.
    RunLoop::main().post([weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto delegate = self->delegate_.lock()) {
        delegate->authCompleted_session_userState(LiveConnectSessionStatus::Unknown, std::nullopt);
      }
    });
  }
  return client;
}

LiveConnectClient::~LiveConnectClient() {
  // Cancelling ends the token call's retries. A late reply would find the weak pointer expired
  // anyway.
  if (tokenCall_) tokenCall_->cancel();
}

std::string LiveConnectClient::clientId() const { return serviceSetting(kClientIdVariable, kDefaultClientId); }

std::optional<std::string> LiveConnectClient::beginAuthorization(const std::vector<std::string>& scopes) {
  // begin() fails only when no random state can be made. The caller then gets no URL and no
  // sign-in waits.
  if (!authorization_.begin(AuthorizationRequest::Flow::Code)) return std::nullopt;
  std::string scope;
  // Scopes are joined by single spaces: {"wl.signin", "onedrive.readonly"} gives "wl.signin
  // onedrive.readonly". formEncode then encodes it as one parameter.
  for (const auto& s : scopes) scope += (scope.empty() ? "" : " ") + s;
  return serviceSetting(kAuthUrlVariable, kDefaultAuthUrl) + "?response_type=code&client_id=" + formEncode(clientId()) +
         "&redirect_uri=" + formEncode(kRedirectURI) + "&scope=" + formEncode(scope) + authorization_.queryParameters();
}

// A prefix test, because the service appends the code, state or error as query parameters after
// the desktop redirect.
bool LiveConnectClient::isRedirect(const std::string& url) { return url.starts_with(kRedirectURI); }

bool LiveConnectClient::handleRedirectURL(const std::string& url) {
  if (!isRedirect(url)) return false;
  auto accepted = authorization_.accept(url);
  // A redirect that is not the waiting sign-in's, or has the wrong state, is refused here before
  // any part of it is read or acted on.
  if (!accepted) return false;
  auto code = urlParameter(url, "code");
  // With no code, the service has sent an error, or the user backed out. The URL has still been
  // consumed, so the result is true.
  if (!code) {
    if (auto delegate = delegate_.lock()) {
      delegate->authFailed_userState(urlParameter(url, "error_description").value_or("The sign-in was cancelled."),
                                     std::nullopt);
    }
    return true;
  }
  requestToken("grant_type=authorization_code&client_id=" + formEncode(clientId()) + "&redirect_uri=" +
               formEncode(kRedirectURI) + "&code=" + formEncode(*code) + "&code_verifier=" + accepted->codeVerifier);
  return true;
}

void LiveConnectClient::logout() {
  accessToken_.reset();
  // Deleting the kept refresh token means the next create() has nothing to restore.
  security::PasswordStore::shared().deletePasswordForService(kPasswordService, clientId());
}

void LiveConnectClient::requestToken(const std::string& form) {
  HttpRequest request;
  request.method = "POST";
  request.url = serviceSetting(kTokenUrlVariable, kDefaultTokenUrl);
  request.caFile = cloudCaFile();
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body.assign(form.begin(), form.end());
  // Weak, so a token call still in flight does not keep the client alive. The destructor cancels
  // it anyway.
  std::weak_ptr<LiveConnectClient> weak = shared_from_this();
  tokenCall_ = ServiceCall::start(std::move(request), ServiceCall::kRetries, [weak](ServiceReply reply) {
    auto self = weak.lock();
    if (!self) return;
    auto delegate = self->delegate_.lock();
    auto json = reply.json();
    // An error reply, a body that is not a JSON object, or an access_token that is not a string
    // all count as failure.
    bool hasToken = !reply.error && json.is_object() && json.contains("access_token") && json["access_token"].is_string();
    if (!hasToken) {
      // A refused refresh token is no sign-in any more.
      if (reply.status == 400) self->logout();
      if (delegate) delegate->authFailed_userState(reply.error.value_or("Sign-in failed"), std::nullopt);
      return;
    }
    self->accessToken_ = json["access_token"].get<std::string>();
    // A refresh token is kept only when the reply carries one. Otherwise the token already stored
    // stays in place.
    if (json.contains("refresh_token") && json["refresh_token"].is_string()) {
      security::PasswordStore::shared().setPassword(json["refresh_token"].get<std::string>(), kPasswordService,
                                                    self->clientId());
    }
    if (delegate) delegate->authCompleted_session_userState(LiveConnectSessionStatus::Connected, std::nullopt);
  });
}

std::shared_ptr<LiveOperation> LiveConnectClient::getWithPath(const std::string& path,
                                                              std::optional<std::string> userState) {
  return run(path, std::move(userState), {});
}

std::shared_ptr<LiveOperation> LiveConnectClient::downloadFromPath(const std::string& path,
                                                                   const std::filesystem::path& destination,
                                                                   std::optional<std::string> userState) {
  return run(path, std::move(userState), destination);
}

std::shared_ptr<LiveOperation> LiveConnectClient::run(const std::string& path, std::optional<std::string> userState,
                                                      const std::filesystem::path& destination) {
  // An empty destination path marks a get. A non-empty one marks a download written to that file.
  bool download = !destination.empty();
  auto operation = std::make_shared<LiveOperation>();
  operation->path_ = path;
  operation->userState_ = std::move(userState);
  operation->file_ = destination;
  HttpRequest request;
  request.responseFile = destination;
  request.url = serviceSetting(kApiUrlVariable, kDefaultApiUrl) + path;
  request.caFile = cloudCaFile();
  // Without an access token, the request goes out with no Authorization header, and the service's
  // reply decides the outcome.
  if (accessToken_) request.headers.emplace_back("Authorization", "Bearer " + *accessToken_);
  std::weak_ptr<LiveConnectClient> weak = shared_from_this();
  // The operation is captured strongly so it lives until its reply is reported, even if the caller
  // has dropped it.
  auto report = [weak, operation, download](ServiceReply reply) {
    auto self = weak.lock();
    auto delegate = self ? self->delegate_.lock() : nullptr;
    if (!delegate) return;
    if (reply.error) return delegate->liveOperationFailed_operation(*reply.error, *operation);
    if (!download) {
      operation->result_ = reply.json();
      // A get succeeds only with a JSON object. A download's body is in the file and is not
      // parsed.
      if (!operation->result_.is_object()) {
        return delegate->liveOperationFailed_operation("The service's reply is not readable.", *operation);
      }
    }
    delegate->liveOperationSucceeded(*operation);
  };
  ServiceCall::Progress progress;
  if (download) {
    // Held weakly so that the progress callback, owned through the operation's call, does not
    // itself keep the operation alive.
    std::weak_ptr<LiveOperation> weakOperation = operation;
    progress = [weak, weakOperation](uint64_t received, uint64_t) {
      auto self = weak.lock();
      auto delegate = self ? self->delegate_.lock() : nullptr;
      auto running = weakOperation.lock();
      if (delegate && running) delegate->liveDownloadOperationProgressed(received, *running);
    };
  }
  operation->call_ =
      ServiceCall::start(std::move(request), download ? 0 : ServiceCall::kRetries, std::move(report), std::move(progress));
  if (download) {
    // The download is known to the delegate from its start, so that a cancel
    // reaches it before any byte arrives.
    if (auto delegate = delegate_.lock()) delegate->liveDownloadOperationProgressed(0, *operation);
  }
  return operation;
}

}  // namespace quorlane::kits
