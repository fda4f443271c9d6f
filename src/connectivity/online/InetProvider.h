#pragma once
// The client of the online printing service and of the desktop print client.
// One instance lives for the whole run; every screen, the user session and
// the job senders start their requests through it with themselves as
// delegate. Requests run on the main run loop and end, on the main thread,
// in exactly one delegate call: the operation's own callback or
// inetProvider_Error. A request stopped by its owner ends in nothing.
//
// Secrets (passwords, session tokens) travel in request bodies and headers
// only; no log line carries one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connectivity/online/InetProviderDelegate.h"
#include "connectivity/online/InetRequest.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace quorlane {

class HXPrinter;
class PrinterGroup;
class XmlElement;

class InetProvider : public std::enable_shared_from_this<InetProvider> {
 public:
  using Delegate = std::shared_ptr<InetProviderDelegate>;
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  using AccessCodeAction = std::function<void(const ValueDict& result)>;

  // Namespace of the service's operations in every envelope.
  static constexpr const char* kServiceNamespace = "http://kestrune.com/krService/";
  // Update-job actions.
  static constexpr int32_t kJobComplete = 1;
  static constexpr int32_t kJobCancelled = 2;

  // "QF4iPhone <short version>".
  static std::string userAgent();
  // A GET, or a POST when a body is given; the User-Agent is added unless
  // the headers name one.
  static HttpRequest requestWithUrl(const std::string& url, const HttpHeaders& headers,
                                    std::optional<Bytes> body);
  // `request` as the upload of a job's pages to the online service, the
  // desktop client or cloud print: on a connection of its own, measured by
  // what the receiver acknowledges, reset when the job is stopped or fails,
  // and ended only by the idle limit, never by its length, since a service
  // behind a slow link reads a large page for minutes.
  static HttpRequest pageUpload(HttpRequest request);
  // "key=value&...": keys as they are, values percent-encoded.
  static std::string formText(const Parameters& params);
  // The SOAP 1.1 envelope of an asynchronous operation.
  static std::string soapEnvelope(const std::string& action, const std::string& param);

  // --- the request frame ---
  void startWithUrlRequest(HttpRequest request, InetRequest::Action action, Delegate delegate);
  void startRequest(const std::string& url, const HttpHeaders& headers, std::optional<Bytes> body,
                    InetRequest::Action action, Delegate delegate);
  // Form-encoded parameters, in the given order, as the body of a POST or
  // the query of a GET. `caFile`: authorities trusted instead of the system's.
  void startRequest(const std::string& url, Delegate delegate, InetRequest::Action successAction,
                    const Parameters& params, const HttpHeaders& headers, bool usePost,
                    const std::filesystem::path& caFile = {});
  void startSoapRequest(const std::string& action, const XmlElement& data, InetRequest::Action end,
                        Delegate delegate);
  // Blocks the caller (turning the run loop) for up to 10 s; the reply's
  // root element, or none after an alert saying why.
  std::shared_ptr<XmlElement> soapSyncRequest(const std::string& action, const std::string& data,
                                              const std::string& serviceUrl);

  static std::shared_ptr<XmlElement> getResponseRoot(const Bytes& reply);
  static std::shared_ptr<XmlElement> findNodeOrChild(const std::string& name,
                                                     const std::shared_ptr<XmlElement>& node);
  // Reports the failure and answers false unless the reply says success.
  bool responseIsSuccess(const std::shared_ptr<XmlElement>& response, const Delegate& delegate);
  void reportError(const std::string& message, const Delegate& delegate,
                   InetFailure kind = InetFailure::InvalidReply);

  // Cancels the live requests started with `owner` as delegate; none of them
  // calls anyone afterwards. Other callers' requests run on.
  void stop(const InetProviderDelegate* owner);
  // Whether a request started with `owner` as delegate is a page upload the
  // receiver has taken whole and not answered yet: stopping it withdraws
  // nothing.
  bool holdsWholeUpload(const InetProviderDelegate* owner) const;
  size_t liveRequestCount() const { return liveRequests_.size(); }

  // --- service operations ---
  void startLogin(Delegate delegate, const std::optional<std::string>& login,
                  const std::optional<std::string>& password);
  void startLoginWithAccessCode(Delegate delegate, const std::string& accessCode);
  void startUserRegister(Delegate delegate, const std::string& name, const std::string& email,
                         const std::string& password);
  void startLogout(Delegate delegate, const std::string& token);
  void startLogoff(Delegate delegate, const std::string& token);
  void startBusinessPrinterPasswordRecovery(Delegate delegate, const std::string& email);
  void startUpdateProfile(Delegate delegate, const std::shared_ptr<XmlElement>& personXml);
  void startChangePrinters(Delegate delegate, const HXPrinter& printer, const std::string& action, bool echo);
  void startSearchPrinters(Delegate delegate, const std::optional<std::string>& keyword, bool onlineOnly);
  void startPrePost(Delegate delegate, bool encrypted);
  void startMakeKey(Delegate delegate, const std::string& jobId, const std::string& password);
  void startUpdateJob(Delegate delegate, const std::string& jobId, int32_t action, int64_t pageCount);
  void startPostImageInet(Delegate delegate, Bytes data, const std::optional<std::string>& jobId, int32_t pageNo,
                          int64_t pageCount, const std::string& url, bool ptp);

  // The job description of `printer` (none without a printer). The desktop
  // client gets it without the session token.
  static std::shared_ptr<XmlElement> createJobData(const std::shared_ptr<HXPrinter>& printer, bool encrypted,
                                                   bool withToken = true);
  static void addDeviceInfoTo(XmlElement& element);
  // Reads the service configuration synchronously into the dictionary and
  // the array; posts "updateButton" when a reply came.
  void getServerConfig(const std::string& serviceUrl, ValueDict& properties,
                       std::vector<std::shared_ptr<PrinterGroup>>& groups);
  // Looks up the printing domain of a business access code. `endAction`
  // gets {"result": success text, "value": domain}, as far as the reply
  // holds them. Without a reply the failure is shown in an alert and
  // `failed` runs instead, so the caller can leave its waiting state.
  void getServerConfigByAccessCode(const std::string& accessCode, AccessCodeAction endAction,
                                   std::function<void()> failed = {});

  // --- desktop print client ---
  void startPtpPrinters(Delegate delegate, const std::string& address);
  // Opens a job for `printer` at its address; nothing is sent without one.
  void startPtpNewJob(Delegate delegate, const std::shared_ptr<HXPrinter>& printer);
  void startPostImage(Delegate delegate, const gfx::Image& image, const std::optional<std::string>& jobId,
                      int32_t pageNo, int64_t pageCount, const std::string& url);

  // --- Twitter, signed with OAuth 1.0a (sources/twitter) ---
  using TwitterParameters = std::map<std::string, std::string>;
  void startTwitterRequest(const std::string& url, Delegate delegate, InetRequest::Action successAction,
                           const std::optional<TwitterParameters>& params, bool usePost, bool skipAuth);
  // `path` such as "statuses/update"; signed with the account's token.
  void startTwitterApiRequest(const std::string& path, Delegate delegate, InetRequest::Action successAction,
                              const std::optional<TwitterParameters>& params, bool usePost);
  void startRequestToken(Delegate delegate);
  void startAccessToken(Delegate delegate, const std::string& oauthToken, const std::string& oauthVerifier);
  void startStatusesUpdate(Delegate delegate, const std::optional<std::string>& status,
                           const std::optional<std::string>& inReplyToStatusId, double lat, double lng,
                           const std::optional<std::string>& placeId, bool displayCoordinates);
  // The token pair of a token reply, values still percent-encoded; none
  // after reporting why.
  std::optional<TwitterParameters> readAccessResponse(InetRequest& request);
  // The JSON object of a REST reply; none after reporting why.
  std::optional<nlohmann::json> getResponse(InetRequest& request);

  static constexpr const char* kUpdateButtonNotification = "updateButton";

 private:
  void finishRequest(const std::shared_ptr<InetRequest>& request, HttpResult result);
  void removeRequest(const InetRequest* request);
  static std::shared_ptr<XmlElement> dataElement(bool emptyNamespace);
  static void appendToken(XmlElement& data);
  // The `response` of the reply when it says success; else null, reported.
  std::shared_ptr<XmlElement> successfulResponse(InetRequest& request);
  // False, with the failure reported, for an upload answered 400 or above.
  bool uploadAccepted(InetRequest& request);

  void endLogin(InetRequest& request);
  void endLogout(InetRequest& request);
  void endLogoff(InetRequest& request);
  void endPasswordRecovery(InetRequest& request);
  void endUpdateProfile(InetRequest& request);
  void endChangePrinters(InetRequest& request);
  void endSearchPrinters(InetRequest& request);
  void endPrePost(InetRequest& request);
  void endMakeKey(InetRequest& request);
  void endUpdateJob(InetRequest& request);
  void endPostImageInet(InetRequest& request);
  void endPtpPrinters(InetRequest& request);
  void endPtpNewJob(InetRequest& request);
  void endPostImage(InetRequest& request);
  void endRequestToken(InetRequest& request);
  void endAccessToken(InetRequest& request);
  void endStatusesUpdate(InetRequest& request);

  std::vector<std::shared_ptr<InetRequest>> liveRequests_;
};

}  // namespace quorlane
