#pragma once
// Where the online printing service is reached. The printing domain is the
// user's setting; a domain written with "https://" is spoken to over TLS with
// its certificate checked, a bare host over plain HTTP as the service speaks
// it. The environment can name other defaults, so tests and private
// installations reach their own servers.

#include <optional>
#include <string>

namespace quorlane {

class OnlineServiceEndpoints {
 public:
  // Default of the printing domain while the settings hold none.
  static constexpr const char* kPrintingDomainVariable = "QUORLANE_PRINTING_DOMAIN";
  // Host of the access-code lookup.
  static constexpr const char* kAccessCodeHostVariable = "QUORLANE_ACCESS_CODE_HOST";
  static constexpr const char* kDefaultAccessCodeHost = "access.kestrune.com";
  // The fixed part of every job's key password.
  static constexpr const char* kJobPasswordPrefixVariable = "QUORLANE_JOB_PASSWORD_PREFIX";
  static constexpr const char* kDefaultJobPasswordPrefix = "Kr4j";

  // The service operations' address, read afresh for every request.
  static std::string serviceUrl();
  static std::string accessCodeUrl();
  static std::string jobPasswordPrefix();

  // "http://host" for a bare host; a host given with its scheme keeps it.
  static std::string baseUrl(const std::string& host);
};

}  // namespace quorlane
