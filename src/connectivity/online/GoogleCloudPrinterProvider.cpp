/*
 * Client of the cloud print service over HttpClient. newRequest sets the URL, CA file and user
 * agent. start keeps every task so that stop can cancel it and holdsWholeUpload can inspect it.
 * The form and multipart senders add the bearer token and read the JSON reply before calling the
 * completion. getPrinters, getPrinterById and submitPrintJobForPrinter are built on those two
 * senders.
 */
#include "connectivity/online/GoogleCloudPrinterProvider.h"

#include <algorithm>

#include "connectivity/online/InetProvider.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "core/util/ValueAccessors.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/http/HttpClient.h"
#include "printing/model/HXGooglePrinter.h"

namespace quorlane {

namespace {

constexpr const char* kNotJson = "The reply is not valid JSON";
constexpr const char* kUnexpected = "Unexpected response";

void append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// A key that stringForKey does not find gives none rather than an empty string.
std::optional<std::string> text(const ValueDict& dict, const std::string& key) {
  auto* value = stringForKey(dict, key);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Fields missing from the element stay none on the printer. Media sizes are added only afterwards,
// by getPrinterById.
std::shared_ptr<HXGooglePrinter> printerFrom(const ValueDict& element) {
  auto printer = std::make_shared<HXGooglePrinter>();
  printer->setPrinterId(text(element, "id"));
  printer->setName(text(element, "displayName"));
  printer->setPrinterDescription(text(element, "description"));
  return printer;
}

}  // namespace

// With neither variable set, the service URL is the default passed through
// OnlineServiceEndpoints::baseUrl, and the CA path is empty.
GoogleCloudPrinterProvider::GoogleCloudPrinterProvider()
    : GoogleCloudPrinterProvider(
          env::text(kServiceUrlVariable, kDefaultServiceUrl),
          env::text(kCaFileVariable, "")) {}

GoogleCloudPrinterProvider::GoogleCloudPrinterProvider(std::string serviceUrl, std::filesystem::path caFile)
    : serviceUrl_(OnlineServiceEndpoints::baseUrl(serviceUrl)), caFile_(std::move(caFile)) {}

// The token is read from the settings on every request, so a token changed between requests is
// picked up. With no settings or no token, the header is just the word Bearer and a space.
std::string GoogleCloudPrinterProvider::bearer() {
  auto settings = globals().settings;
  auto token = settings ? settings->googleAccessToken() : std::nullopt;
  return "Bearer " + token.value_or("");
}

HttpRequest GoogleCloudPrinterProvider::newRequest(const std::string& url) const {
  HttpRequest request;
  request.url = url;
  request.caFile = caFile_;
  request.headers.emplace_back("User-Agent", InetProvider::userAgent());
  return request;
}

// Finished tasks are dropped first, so tasks_ holds only recent requests. Keeping the returned
// task is what lets stop and holdsWholeUpload reach it.
void GoogleCloudPrinterProvider::start(HttpRequest request, std::function<void(HttpResult)> completion) {
  std::erase_if(tasks_, [](const auto& task) { return task->finished(); });
  tasks_.push_back(HttpClient::shared().start(std::move(request), {nullptr, std::move(completion)}));
}

// The list is emptied after cancelling, so holdsWholeUpload is false until the next start.
void GoogleCloudPrinterProvider::stop() {
  for (auto& task : tasks_) task->cancel();
  tasks_.clear();
}

// A single task whose request the service has acknowledged is enough to make this true.
bool GoogleCloudPrinterProvider::holdsWholeUpload() const {
  return std::any_of(tasks_.begin(), tasks_.end(), [](const auto& task) { return task->requestAcknowledged(); });
}

// The new instance is built from the same URL and CA file but starts with an empty tasks_. Its
// requests are therefore out of reach of this instance's stop.
std::shared_ptr<GoogleCloudPrinterProvider> GoogleCloudPrinterProvider::sibling() const {
  return std::make_shared<GoogleCloudPrinterProvider>(serviceUrl_, caFile_);
}

void GoogleCloudPrinterProvider::startGoogleRequestAtUrl(const std::string& url, const Parameters& params,
                                                         const HttpHeaders& headers, bool usePostMethod, bool useAuth,
                                                         JsonCompletion completion) {
  // The same form text becomes the query of a GET or the body of a POST, never both.
  std::string form = InetProvider::formText(params);
  HttpRequest request = newRequest(usePostMethod ? url : url + "?" + form);
  for (const auto& header : headers) {
    // The stored token replaces whatever authorization the caller gave.
    if (useAuth && header.first == "Authorization") continue;
    request.headers.push_back(header);
  }
  if (useAuth) request.headers.emplace_back("Authorization", bearer());
  // For a POST the URL stays bare and the parameters travel only in the body.
  if (usePostMethod) {
    request.method = "POST";
    request.body.assign(form.begin(), form.end());
  }
  start(std::move(request), [completion = std::move(completion)](HttpResult result) {
                               // A transport error is passed on unchanged and no JSON is given.
                               if (result.error) return completion(result.error, std::nullopt);
                               const auto& body = result.response.body;
                               auto json = dictionaryWithData(std::string_view(
                                   reinterpret_cast<const char*>(body.data()), body.size()));
                               // A body that dictionaryWithData cannot read as an object fails
                               // with kNotJson, even when the HTTP exchange itself succeeded.
                               if (!json) return completion(std::string(kNotJson), std::nullopt);
                               completion(std::nullopt, std::move(json));
                             });
}

// Each part is: two dashes and the boundary, CRLF, then Content-Disposition with the name and an
// optional filename, then an optional Content-Type line. After that come a blank line, the raw
// data and CRLF. The body ends with the boundary followed by two dashes. A part with neither
// filename nor type writes only the name.
Bytes GoogleCloudPrinterProvider::multipartBody(const std::vector<MultipartParam>& params) {
  Bytes body;
  for (const auto& param : params) {
    append(body, std::string("--") + kBoundary + "\r\n");
    append(body, "Content-Disposition: form-data; name=\"" + param.name() + "\"");
    if (param.filename()) append(body, "; filename=\"" + *param.filename() + "\"");
    if (param.contentType()) append(body, "\r\nContent-Type: " + *param.contentType());
    append(body, "\r\n\r\n");
    body.insert(body.end(), param.data().begin(), param.data().end());
    append(body, "\r\n");
  }
  append(body, std::string("--") + kBoundary + "--\r\n");
  return body;
}

void GoogleCloudPrinterProvider::startGoogleMultipartRequestAtUtl(const std::string& url,
                                                                  const std::vector<MultipartParam>& params,
                                                                  ErrorCompletion completion) {
  HttpRequest request = newRequest(url);
  request.method = "POST";
  request.body = multipartBody(params);
  request.headers.emplace_back("Authorization", bearer());
  request.headers.emplace_back("Content-Type", std::string("multipart/form-data; boundary=") + kBoundary);
  // Content-Length is computed after the body is assigned, so it matches the exact byte count
  // sent.
  request.headers.emplace_back("Content-Length", std::to_string(request.body.size()));
  // Its one caller uploads a job.
  start(InetProvider::pageUpload(std::move(request)), [completion = std::move(completion)](HttpResult result) {
                               if (result.error) return completion(result.error);
                               // The service reports a refused job inside its reply.
                               const auto& body = result.response.body;
                               auto json = dictionaryWithData(std::string_view(
                                   reinterpret_cast<const char*>(body.data()), body.size()));
                               // Success requires a "success" number whose boolean is true. A
                               // missing member, a false value or an unreadable reply all fall
                               // through to the reply's "message", or to kUnexpected when there is
                               // none.
                               auto* success = json ? numberForKey(*json, "success") : nullptr;
                               if (success && success->boolean() == true) return completion(std::nullopt);
                               auto message = json ? text(*json, "message") : std::nullopt;
                               completion(message.value_or(kUnexpected));
                             });
}

// A reply without a "printers" array gives an empty list, not an error. Elements that are not
// objects are skipped. The user comes from request.user and stays none when that is absent.
void GoogleCloudPrinterProvider::getPrinters(PrintersCompletion completion) {
  startGoogleRequestAtUrl(serviceUrl_ + "/cloudprint/search", {}, {}, false, true,
                          [completion = std::move(completion)](auto error, auto json) {
                            if (error) return completion(error, std::nullopt, std::nullopt);
                            std::vector<std::shared_ptr<HXGooglePrinter>> printers;
                            if (!json) return completion(std::nullopt, printers, std::nullopt);
                            std::optional<std::string> user;
                            if (auto* request = dictionaryForKey(*json, "request")) user = text(*request, "user");
                            if (auto* list = arrayForKey(*json, "printers")) {
                              for (const auto& element : *list) {
                                if (auto* dict = element.dict()) printers.push_back(printerFrom(*dict));
                              }
                            }
                            completion(std::nullopt, printers, user);
                          });
}

void GoogleCloudPrinterProvider::getPrinterById(const std::string& printerId, PrinterCompletion completion) {
  startGoogleRequestAtUrl(
      serviceUrl_ + "/cloudprint/printer", {{"printerid", printerId}, {"use_cdd", "true"}}, {}, true, true,
      [completion = std::move(completion)](auto error, auto json) {
        if (error) return completion(error, nullptr);
        auto* list = json ? arrayForKey(*json, "printers") : nullptr;
        // Only the first printer of the list is used; an empty list counts as a failure.
        auto* first = list ? dictionaryAtIndex(*list, 0) : nullptr;
        if (!first) {
          // A refusal ("success": false) says why in its "message".
          auto message = json ? text(*json, "message") : std::nullopt;
          return completion(message.value_or(kUnexpected), nullptr);
        }
        auto printer = printerFrom(*first);
        const ValueDict* step = first;
        // Walks capabilities, then printer, then media_size. Any missing level leaves step null,
        // so the media size stays unset without failing the request.
        for (const char* key : {"capabilities", "printer", "media_size"}) step = step ? dictionaryForKey(*step, key) : nullptr;
        if (auto* options = step ? arrayForKey(*step, "option") : nullptr) printer->setMediaSize(*options);
        completion(std::nullopt, printer);
      });
}

// For example, copies = 2 gives { "version": "1.0", "print": { "copies": {"copies": 2} } }.
std::string GoogleCloudPrinterProvider::printTicket(int32_t copies) {
  return "{ \"version\": \"1.0\", \"print\": { \"copies\": {\"copies\": " + std::to_string(copies) + "} } }";
}

void GoogleCloudPrinterProvider::submitPrintJobForPrinter(const std::string& printerId, const std::string& title,
                                                          Bytes content, const std::string& contentType,
                                                          const std::string& filename, int32_t copies,
                                                          ErrorCompletion completion) {
  // Every text part is text/plain and has no filename.
  auto textPart = [](const char* name, const std::string& value) {
    return MultipartParam(name, std::nullopt, std::string("text/plain"), Bytes(value.begin(), value.end()));
  };
  // The parts go in this order: printer, title, ticket, content type, and last the content with
  // its filename and type. The content is moved in, not copied.
  std::vector<MultipartParam> parts{textPart("printerid", printerId), textPart("title", title),
                                    textPart("ticket", printTicket(copies)), textPart("contentType", contentType),
                                    MultipartParam("content", filename, contentType, std::move(content))};
  startGoogleMultipartRequestAtUtl(serviceUrl_ + "/cloudprint/submit", parts, std::move(completion));
}

}  // namespace quorlane
