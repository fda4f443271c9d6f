#pragma once
// The client of the cloud print service: the signed-in account's printers,
// one printer with its capabilities, and job submission as a multipart
// upload. Every request is HTTPS with the certificate checked and carries
// the in-memory access token of the settings as a bearer token. Replies are
// JSON; every member read is type-checked, and a reply that says it failed
// is a failure. Completions run on the main thread. Holds no state between
// requests, so every caller makes its own instance.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connectivity/online/MultipartParam.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/http/HttpClient.h"

namespace quorlane {

class HXGooglePrinter;

class GoogleCloudPrinterProvider {
 public:
  static constexpr const char* kServiceUrlVariable = "QUORLANE_CLOUDPRINT_URL";
  static constexpr const char* kDefaultServiceUrl = "https://www.google.com";
  // A file of certificate authorities to trust instead of the system's.
  static constexpr const char* kCaFileVariable = "QUORLANE_CLOUDPRINT_CA";
  static constexpr const char* kBoundary = "--------------cjhjrdjctvmj,tpmzyd;jgeceyekb,fyfy";

  using Parameters = std::vector<std::pair<std::string, std::string>>;  // as InetProvider's
  using JsonCompletion = std::function<void(std::optional<std::string> error, std::optional<ValueDict> json)>;
  using ErrorCompletion = std::function<void(std::optional<std::string> error)>;
  using PrintersCompletion = std::function<void(std::optional<std::string> error,
                                                std::optional<std::vector<std::shared_ptr<HXGooglePrinter>>> printers,
                                                std::optional<std::string> user)>;
  using PrinterCompletion =
      std::function<void(std::optional<std::string> error, std::shared_ptr<HXGooglePrinter> printer)>;

  // The service and trust anchors named by the environment.
  GoogleCloudPrinterProvider();
  GoogleCloudPrinterProvider(std::string serviceUrl, std::filesystem::path caFile);

  void startGoogleRequestAtUrl(const std::string& url, const Parameters& params, const HttpHeaders& headers,
                               bool usePostMethod, bool useAuth, JsonCompletion completion);
  void startGoogleMultipartRequestAtUtl(const std::string& url, const std::vector<MultipartParam>& params,
                                        ErrorCompletion completion);

  void getPrinters(PrintersCompletion completion);
  void getPrinterById(const std::string& printerId, PrinterCompletion completion);
  void submitPrintJobForPrinter(const std::string& printerId, const std::string& title, Bytes content,
                                const std::string& contentType, const std::string& filename, int32_t copies,
                                ErrorCompletion completion);

  // Cancels this instance's requests; their completions never run.
  void stop();
  // Whether one of its requests is a page upload the service has taken
  // whole and not answered yet: stopping it withdraws nothing.
  bool holdsWholeUpload() const;
  // Another client of the same service: stopping either leaves the other's
  // requests running.
  std::shared_ptr<GoogleCloudPrinterProvider> sibling() const;

  // The multipart body of the parts, in order.
  static Bytes multipartBody(const std::vector<MultipartParam>& params);
  static std::string printTicket(int32_t copies);

 private:
  HttpRequest newRequest(const std::string& url) const;
  void start(HttpRequest request, std::function<void(HttpResult)> completion);
  static std::string bearer();

  std::string serviceUrl_;
  std::filesystem::path caFile_;
  std::vector<std::shared_ptr<HttpTask>> tasks_;
};

}  // namespace quorlane
