// The online service's operations on the request frame of InetProvider.cpp:
// what each request carries and what each reply reader takes from the
// service's `response` element.

#include <sys/utsname.h>

#include <fmt/format.h>

#include "connectivity/online/HXPerson.h"
#include "connectivity/online/HXUserProfile.h"
#include "connectivity/online/InetProvider.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "core/util/StringUtils.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "printing/model/PrinterGroup.h"

namespace quorlane {

namespace {

constexpr const char* kDocumentTitle = "Document from mobile device";

std::optional<std::string> storedToken() {
  auto settings = globals().settings;
  return settings ? settings->serverToken() : std::nullopt;
}

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::shared_ptr<XmlElement> InetProvider::dataElement(bool emptyNamespace) {
  auto data = std::make_shared<XmlElement>("data");
  if (emptyNamespace) data->setAttribute("xmlns", "");
  return data;
}

void InetProvider::appendToken(XmlElement& data) { data.appendElement("token", storedToken().value_or("")); }

void InetProvider::addDeviceInfoTo(XmlElement& element) {
  // "language_REGION"; either part may be missing.
  std::string locale = currentLocaleIdentifier(LocaleCategory::Messages);
  auto separator = locale.find('_');
  std::string language = locale.substr(0, separator);
  std::string region = separator == std::string::npos ? std::string() : locale.substr(separator + 1);
  if (!region.empty()) element.appendElement("country", upper(region));
  if (!language.empty()) element.appendElement("locale", upper(language));
  element.appendElement("device_id", Utils::uniqueDeviceId());
  utsname system{};
  if (uname(&system) == 0) {
    element.appendElement("device_model", system.machine);
    element.appendElement("os_version", std::string("Linux ") + system.release);
  }
}

void InetProvider::startLogin(Delegate delegate, const std::optional<std::string>& login,
                              const std::optional<std::string>& password) {
  auto data = dataElement(true);
  data->setAttribute("echo", "favorites");
  if (login && password) {
    data->appendElement("login", *login);
    data->appendElement("password", *password);
  } else {
    appendToken(*data);
  }
  addDeviceInfoTo(*data);
  startSoapRequest("Login", *data, &InetProvider::endLogin, std::move(delegate));
}

void InetProvider::startLoginWithAccessCode(Delegate delegate, const std::string& accessCode) {
  auto data = dataElement(true);
  data->setAttribute("echo", "favorites");
  data->appendElement("access-code", accessCode);
  addDeviceInfoTo(*data);
  startSoapRequest("Login", *data, &InetProvider::endLogin, std::move(delegate));
}

void InetProvider::startUserRegister(Delegate delegate, const std::string& name, const std::string& email,
                                     const std::string& password) {
  auto data = dataElement(true);
  auto user = data->appendElement("user");
  user->appendElement("mail", email);
  user->appendElement("password", password);
  user->appendElement("name", name);
  addDeviceInfoTo(*data);
  startSoapRequest("UserRegister", *data, &InetProvider::endLogin, std::move(delegate));
}

void InetProvider::startLogout(Delegate delegate, const std::string& token) {
  auto data = dataElement(false);
  data->appendElement("token", token);
  startSoapRequest("Logout", *data, &InetProvider::endLogout, std::move(delegate));
}

void InetProvider::startLogoff(Delegate delegate, const std::string& token) {
  auto data = dataElement(false);
  data->appendElement("token", token);
  startSoapRequest("Logoff", *data, &InetProvider::endLogoff, std::move(delegate));
}

void InetProvider::startBusinessPrinterPasswordRecovery(Delegate delegate, const std::string& email) {
  auto data = dataElement(true);
  data->appendElement("mail", email);
  startSoapRequest("PasswordReminder", *data, &InetProvider::endPasswordRecovery, std::move(delegate));
}

void InetProvider::startUpdateProfile(Delegate delegate, const std::shared_ptr<XmlElement>& personXml) {
  auto data = dataElement(true);
  appendToken(*data);
  if (personXml) data->appendChild(personXml);
  startSoapRequest("UpdateProfile", *data, &InetProvider::endUpdateProfile, std::move(delegate));
}

void InetProvider::startChangePrinters(Delegate delegate, const HXPrinter& printer, const std::string& action,
                                       bool echo) {
  auto data = dataElement(true);
  data->setAttribute("echo", echo ? "full" : "none");
  data->setAttribute("action", action);
  appendToken(*data);
  data->appendElement("printer")->appendElement("public-id", printer.publicId().value_or(""));
  startSoapRequest("ChangePrinters", *data, &InetProvider::endChangePrinters, std::move(delegate));
}

void InetProvider::startSearchPrinters(Delegate delegate, const std::optional<std::string>& keyword,
                                       bool onlineOnly) {
  auto data = dataElement(true);
  data->setAttribute("page-size", "20");
  if (onlineOnly) data->setAttribute("online", "true");
  appendToken(*data);
  data->appendElement("fields", "owner.login,owner.nick,owner.name,title");
  if (keyword) data->appendElement("keyword", *keyword);
  startSoapRequest("SearchPrinters", *data, &InetProvider::endSearchPrinters, std::move(delegate));
}

std::shared_ptr<XmlElement> InetProvider::createJobData(const std::shared_ptr<HXPrinter>& printer, bool encrypted,
                                                        bool withToken) {
  if (!printer) return nullptr;
  auto data = dataElement(true);
  if (withToken) {
    appendToken(*data);
  } else {
    data->appendElement("token", "");
  }
  auto job = data->appendElement("job");
  job->appendElement("printer", printer->publicId().value_or(""));
  job->appendElement("transport", "jpg");
  job->appendElement("document", kDocumentTitle);
  auto profile = printer->profile();
  auto paper = profile ? profile->paper() : nullptr;
  // Without a chosen paper the pages are the locale's paper: the job says so.
  job->appendElement("paper-format", paper ? paper->serverId().value_or("1")
                                           : HXPrinter::servicePaperFormat(currentLocaleIdentifier(LocaleCategory::Paper)));
  if (paper && paper->custom()) {
    job->appendElement("width", std::to_string(profile->customWidth()));
    job->appendElement("height", std::to_string(profile->customHeight()));
  }
  if (profile && profile->landscape()) job->appendElement("paper-orientation", "2");
  if (auto bin = profile ? profile->bin() : nullptr) job->appendElement("bin", bin->serverId().value_or(""));
  if (profile && profile->copies() >= 2) job->appendElement("copies", std::to_string(profile->copies()));
  if (profile && profile->color() != 0) job->appendElement("color", std::to_string(profile->color()));
  if (encrypted) job->appendElement("encrypt-method", "AES0");
  return data;
}

void InetProvider::startPrePost(Delegate delegate, bool encrypted) {
  auto list = globals().printerList;
  auto data = createJobData(list ? list->selectedPrinter() : nullptr, encrypted);
  if (!data) return;
  startSoapRequest("PrePostJob2", *data, &InetProvider::endPrePost, std::move(delegate));
}

void InetProvider::startMakeKey(Delegate delegate, const std::string& jobId, const std::string& password) {
  auto data = dataElement(true);
  appendToken(*data);
  data->appendElement("job")->setAttribute("id", jobId);
  data->appendElement("password", password);
  startSoapRequest("MakeKey", *data, &InetProvider::endMakeKey, std::move(delegate));
}

void InetProvider::startUpdateJob(Delegate delegate, const std::string& jobId, int32_t action, int64_t pageCount) {
  auto data = dataElement(true);
  data->setAttribute("echo", "none");
  appendToken(*data);
  auto job = data->appendElement("job");
  job->setAttribute("id", jobId);
  if (action == kJobComplete) {
    job->setAttribute("new-status", "1");
    job->setAttribute("pages", std::to_string(pageCount));
  } else if (action == kJobCancelled) {
    job->setAttribute("new-status", "-1");
  }
  startSoapRequest("UpdateJob", *data, &InetProvider::endUpdateJob, std::move(delegate));
}

void InetProvider::startPostImageInet(Delegate delegate, Bytes data, const std::optional<std::string>& jobId,
                                      int32_t pageNo, int64_t pageCount, const std::string& url, bool ptp) {
  HttpHeaders headers{{"Content-Type", "image/jpeg"}};
  if (auto token = storedToken(); token && !ptp) headers.emplace_back("KR-Token", *token);
  if (jobId) headers.emplace_back("KR-Job", *jobId);
  headers.emplace_back("KR-Page", fmt::format("{}/{}", pageNo, pageCount));
  startWithUrlRequest(pageUpload(requestWithUrl(url, headers, std::move(data))), &InetProvider::endPostImageInet,
                      std::move(delegate));
}

void InetProvider::getServerConfig(const std::string& serviceUrl, ValueDict& properties,
                                   std::vector<std::shared_ptr<PrinterGroup>>& groups) {
  auto root = soapSyncRequest("GetServerConfig", "<data xmlns=\"\"></data>", serviceUrl);
  if (!root) return;
  std::shared_ptr<XmlElement> response = root->getChild("soap:Body");
  for (const char* name : {"GetServerConfigResponse", "GetServerConfigResult", "response"}) {
    if (response) response = response->getChild(name);
  }
  if (response) {
    if (auto groupList = response->getChild("groups")) {
      for (const auto& group : groupList->children()) groups.push_back(PrinterGroup::initWithXml(*group));
    }
    for (const auto& child : response->children()) {
      if (child->name() != "property") continue;
      if (auto name = child->getAttribute("name")) properties[*name] = Value(child->innerText());
    }
  }
  NotificationCenter::defaultCenter().post(kUpdateButtonNotification, nullptr);
}

void InetProvider::getServerConfigByAccessCode(const std::string& accessCode, AccessCodeAction endAction,
                                               std::function<void()> failed) {
  // The code is typed by the user; escaped, "<" or "&" in it cannot change
  // the request's structure.
  std::string param = "<access-code>" + XmlElement::escapedXmlString(accessCode, false) + "</access-code>\r\n";
  HttpRequest request = requestWithUrl(OnlineServiceEndpoints::accessCodeUrl(), {{"Content-Type", "text/xml"}},
                                       Bytes());
  auto envelope = soapEnvelope("GetAccessCode", param);
  request.body.assign(envelope.begin(), envelope.end());
  HttpClient::shared().start(std::move(request), {nullptr, [endAction = std::move(endAction),
                                                             failed = std::move(failed)](HttpResult result) {
                               if (result.error) {
                                 // A fixed text, its button included.
                                 std::make_shared<ui::AlertView>("Request error", *result.error,
                                                                 std::weak_ptr<ui::AlertViewDelegate>(), "Ok")
                                     ->show();
                                 if (failed) failed();
                                 return;
                               }
                               ValueDict answer;
                               auto root = XmlElement::elementWithData(result.response.body);
                               std::shared_ptr<XmlElement> response = root ? root->getChild("soap:Body") : nullptr;
                               for (const char* name : {"GetAccessCodeResponse", "GetAccessCodeResult", "response"}) {
                                 if (response) response = response->getChild(name);
                               }
                               auto success = response ? response->getAttribute("success") : std::nullopt;
                               if (success) {
                                 answer["result"] = Value(*success);
                                 if (auto value = response->getChild("access-code-value")) {
                                   answer["value"] = Value(value->innerText());
                                 }
                               }
                               if (endAction) endAction(answer);
                             }});
}

// --- reply readers ---

void InetProvider::endLogin(InetRequest& request) {
  auto response = successfulResponse(request);
  if (!response) return;
  auto token = response->childText("token");
  if (!token) {
    reportError("No token in response", request.delegate(), InetFailure::Refused);
    return;
  }
  if (auto settings = globals().settings) settings->setServerToken(*token);
  auto user = response->getChild("user");
  if (!user) {
    reportError("No user data in response", request.delegate());
    return;
  }
  auto list = globals().printerList;
  if (auto favorites = response->getChild("favorites"); favorites && list) {
    for (const auto& child : favorites->children()) {
      if (child->name() == "printer") list->addPrinter(HXPrinter::initWithXml(*child));
    }
  }
  if (auto profile = globals().userProfile) profile->loginWithPerson(HXPerson::initWithXml(*user));
  if (request.delegate()) request.delegate()->inetProvider_LoginFinished();
}

void InetProvider::endLogout(InetRequest& request) {
  if (successfulResponse(request) && request.delegate()) request.delegate()->inetProvider_LogoutFinished();
}

void InetProvider::endLogoff(InetRequest& request) {
  if (successfulResponse(request) && request.delegate()) request.delegate()->inetProvider_LogoffFinished();
}

void InetProvider::endPasswordRecovery(InetRequest& request) {
  if (successfulResponse(request) && request.delegate()) {
    request.delegate()->inetProvider_BusinessPrintersPasswordRecoveryFinished();
  }
}

void InetProvider::endUpdateProfile(InetRequest& request) {
  if (successfulResponse(request) && request.delegate()) request.delegate()->inetProvider_UpdateProfileFinished();
}

void InetProvider::endChangePrinters(InetRequest& request) {
  auto response = successfulResponse(request);
  if (!response) return;
  auto element = response->getChild("printer");
  auto printer = element ? HXPrinter::initWithXml(*element) : nullptr;
  if (request.delegate()) request.delegate()->inetProvider_ChangePrintersFinished(printer);
}

void InetProvider::endSearchPrinters(InetRequest& request) {
  auto response = successfulResponse(request);
  if (!response) return;
  std::vector<std::shared_ptr<HXPrinter>> printers;
  for (const auto& child : response->children()) {
    if (child->name() == "printer") printers.push_back(HXPrinter::initWithXml(*child));
  }
  if (request.delegate()) request.delegate()->inetProvider_SearchPrintersFinished(printers);
}

void InetProvider::endPrePost(InetRequest& request) {
  auto response = successfulResponse(request);
  if (!response) return;
  auto job = response->getChild("job");
  auto id = job ? job->getAttribute("id") : std::nullopt;
  if (!id) {
    reportError("No job info in response", request.delegate());
    return;
  }
  auto postAddress = response->childText("post-address");
  if (!postAddress) postAddress = job->childText("post-address");
  if (request.delegate()) request.delegate()->inetProvider_PrePostFinished(*id, postAddress);
}

void InetProvider::endMakeKey(InetRequest& request) {
  auto response = successfulResponse(request);
  if (!response) return;
  if (request.delegate()) request.delegate()->inetProvider_MakeKeyFinished(response->childText("file-key"));
}

void InetProvider::endUpdateJob(InetRequest& request) {
  if (successfulResponse(request) && request.delegate()) request.delegate()->inetProvider_UpdateJobFinished();
}

bool InetProvider::uploadAccepted(InetRequest& request) {
  long status = request.response().statusCode;
  if (status < 400) return true;
  reportError(fmt::format("The page was refused (HTTP status {})", status), request.delegate(),
              InetFailure::Refused);
  return false;
}

void InetProvider::endPostImageInet(InetRequest& request) {
  if (uploadAccepted(request) && request.delegate()) request.delegate()->inetProvider_PostImageInetFinished();
}

}  // namespace quorlane
