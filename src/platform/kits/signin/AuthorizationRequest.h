#pragma once
// One interactive sign-in waiting for the redirect that ends it. The
// authorization page is asked with a fresh random "state", which the service
// sends back unchanged; a code flow also sends the challenge of a secret
// verifier (PKCE, S256), which only the token request that follows reveals.
// A redirect is taken only while a sign-in waits and only with that sign-in's
// state: any other (a link another program or a web page hands the program,
// a late answer of an abandoned sign-in) is refused and logged, and the
// sign-in that waits goes on waiting. Main thread only.

#include <cstddef>
#include <optional>
#include <string>

namespace quorlane::kits {

class AuthorizationRequest {
 public:
  // A token flow gets its token in the redirect; a code flow trades the
  // redirect's code for it and proves itself with the verifier.
  enum class Flow { Token, Code };
  // Random bytes behind the state and the verifier: 256 bits each.
  static constexpr size_t kRandomBytes = 32;

  // What a taken redirect leaves for the token request: the verifier (empty
  // for a token flow).
  struct Accepted {
    std::string codeVerifier;
  };

  // `service` names the sign-in in the log.
  explicit AuthorizationRequest(std::string service) : service_(std::move(service)) {}

  // Starts a new sign-in, forgetting the one that waited. False, after
  // logging why, when the system's random source does not answer; then no
  // sign-in waits.
  bool begin(Flow flow);
  bool waiting() const { return !state_.empty(); }
  const std::string& state() const { return state_; }
  // The authorization request's own parameters, each after a "&": the state
  // and, for a code flow, the challenge and its method.
  std::string queryParameters() const;
  // Takes `url` when it answers the sign-in that waits (its "state" is that
  // sign-in's), which then waits no more; refuses anything else and logs it
  // at warning level, never with the URL (it may hold a code or a token).
  std::optional<Accepted> accept(const std::string& url);
  // Ends the wait: the user closed the sign-in.
  void cancel();

 private:
  std::string service_;
  std::string state_;
  std::string codeVerifier_;
};

// `count` bytes from the system's random source, as unpadded URL-safe
// Base64; none when the source does not answer.
std::optional<std::string> randomUrlSafeText(size_t count);
// The S256 challenge of a PKCE verifier: the unpadded URL-safe Base64 of its
// SHA-256 digest.
std::string pkceChallenge(const std::string& verifier);

}  // namespace quorlane::kits
