#pragma once
// Small pieces every sign-in client needs: its settings from the environment,
// form encoding, and the parameters a redirect carries back.

#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::kits {

// The environment variable's value, or `fallback` when it is unset or empty.
std::string serviceSetting(const char* variable, const std::string& fallback);
// Certificate authorities trusted for the cloud services: QUORLANE_CLOUD_CA,
// else QUORLANE_CLOUDPRINT_CA, else the system's (empty).
std::filesystem::path cloudCaFile();
// Percent-encodes all but the unreserved characters.
std::string formEncode(const std::string& text);
// Undoes percent-encoding (and "+" for a blank, as forms write it).
std::string formDecode(const std::string& text);
// A parameter of the URL's query or fragment, decoded.
std::optional<std::string> urlParameter(const std::string& url, const std::string& key);

// Base64 of the URL-safe alphabet ("-" and "_"), without padding.
std::string encodeBase64Url(const uint8_t* bytes, size_t count);
// Base64 of the URL-safe alphabet ("-" and "_"), padded or not; none when
// the text holds anything else. Tokens' claims and mail bodies come this way.
std::optional<std::vector<uint8_t>> decodeBase64Url(const std::string& text);

}  // namespace quorlane::kits
