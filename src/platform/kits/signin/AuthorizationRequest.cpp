/*
 * Runs one interactive OAuth sign-in, from its start to the redirect that ends it. begin() makes a
 * random state and, for a code flow, a PKCE verifier, both from getrandom. queryParameters() turns
 * them into the authorization URL's state and S256 challenge. accept() takes a redirect only while
 * a state is set and only when the redirect's state matches it. Accepting hands the verifier to
 * the token request and clears both values, so each sign-in is accepted at most once.
 */
#include "platform/kits/signin/AuthorizationRequest.h"

#include <glib.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/kits/signin/OAuth.h"

namespace quorlane::kits {

namespace {

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(const std::string& a, const std::string& b) {
  // Only the length can end the comparison early. Equal-length texts are always compared in full.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Any differing byte leaves a nonzero bit in the OR of the XORs.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

std::optional<std::string> randomUrlSafeText(size_t count) {
  std::vector<uint8_t> bytes(count);
  size_t filled = 0;
  while (filled < count) {
    ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
    // A signal interrupting the call is retried. Short reads are completed by the loop, which
    // advances by `got` each pass.
    if (got < 0 && errno == EINTR) continue;
    // A zero or failed read other than an interruption ends with no text, rather than looping
    // forever.
    if (got <= 0) return std::nullopt;
    filled += size_t(got);
  }
  // With kRandomBytes, 32 bytes make 43 unpadded Base64 characters, since 256 bits / 6 rounds up
  // to 43.
  return encodeBase64Url(bytes.data(), bytes.size());
}

std::string pkceChallenge(const std::string& verifier) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()), gssize(verifier.size()));
  uint8_t digest[32];
  gsize length = sizeof digest;
  // `length` goes in as the buffer size and comes back as the digest size: 32 for SHA-256.
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  return encodeBase64Url(digest, length);
}

bool AuthorizationRequest::begin(Flow flow) {
  // Clearing first means a begin() that fails leaves no earlier sign-in waiting.
  cancel();
  auto state = randomUrlSafeText(kRandomBytes);
  // A token flow gets an empty verifier. queryParameters() then leaves out the challenge, and
  // accept() hands back an empty verifier.
  auto verifier = flow == Flow::Code ? randomUrlSafeText(kRandomBytes) : std::optional<std::string>(std::string());
  if (!state || !verifier) {
    QLOG_ERROR("{} sign-in cannot start: the system's random source does not answer", service_);
    return false;
  }
  state_ = std::move(*state);
  codeVerifier_ = std::move(*verifier);
  return true;
}

std::string AuthorizationRequest::queryParameters() const {
  std::string query = "&state=" + formEncode(state_);
  if (!codeVerifier_.empty()) {
    query += "&code_challenge=" + pkceChallenge(codeVerifier_) + "&code_challenge_method=S256";
  }
  return query;
}

std::optional<AuthorizationRequest::Accepted> AuthorizationRequest::accept(const std::string& url) {
  if (!waiting()) {
    QLOG_WARN("{} sign-in redirect refused: no sign-in is waiting for one", service_);
    return std::nullopt;
  }
  auto state = urlParameter(url, "state");
  // A missing state is refused just like a wrong one. The comparison is constant-time, so timing
  // does not show how much of the state matched.
  if (!state || !sameSecret(*state, state_)) {
    QLOG_WARN("{} sign-in redirect refused: it does not carry the state of the sign-in that waits", service_);
    return std::nullopt;
  }
  // The verifier is moved out before cancel() clears the fields. The waiting sign-in therefore
  // ends as it is accepted.
  Accepted accepted{std::move(codeVerifier_)};
  cancel();
  return accepted;
}

void AuthorizationRequest::cancel() {
  state_.clear();
  codeVerifier_.clear();
}

}  // namespace quorlane::kits
