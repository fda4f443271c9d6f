#pragma once
// What an object that starts an online-service or desktop-client request
// hears back. Every call is optional and arrives on the main thread; exactly
// one of them ends each request, unless the request was stopped.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorlane {

class HXPrinter;
class XmlElement;

// Why a request failed: it never got a reply, the service said no (or left
// out what a login must carry), or the reply could not be read.
enum class InetFailure { Transport, Refused, InvalidReply };

class InetProviderDelegate {
 public:
  virtual ~InetProviderDelegate() = default;

  virtual void inetProvider_LoginFinished() {}
  virtual void inetProvider_LogoutFinished() {}
  virtual void inetProvider_LogoffFinished() {}
  virtual void inetProvider_UpdateProfileFinished() {}
  virtual void inetProvider_ChangePrintersFinished(const std::shared_ptr<HXPrinter>& printer) { (void)printer; }
  virtual void inetProvider_SearchPrintersFinished(const std::vector<std::shared_ptr<HXPrinter>>& printers) {
    (void)printers;
  }
  virtual void inetProvider_PrePostFinished(const std::string& jobId, const std::optional<std::string>& postAddress) {
    (void)jobId;
    (void)postAddress;
  }
  virtual void inetProvider_MakeKeyFinished(const std::optional<std::string>& fileKey) { (void)fileKey; }
  virtual void inetProvider_UpdateJobFinished() {}
  virtual void inetProvider_PostImageInetFinished() {}
  virtual void inetProvider_PtpPrintersFinished(const std::shared_ptr<XmlElement>& printers, const std::string& url) {
    (void)printers;
    (void)url;
  }
  virtual void inetProvider_PtpNewJobFinished(const std::string& jobId) { (void)jobId; }
  virtual void inetProvider_PostImageFinished() {}
  virtual void inetProvider_BusinessPrintersPasswordRecoveryFinished() {}
  // Twitter: the token replies as name -> value (still percent-encoded).
  virtual void inetProvider_RequestTokenFinished(const std::map<std::string, std::string>& reply) { (void)reply; }
  virtual void inetProvider_AccessTokenFinished(const std::map<std::string, std::string>& reply) { (void)reply; }
  virtual void inetProvider_StatusesUpdateFinished() {}

  // A failure with a text for the user. A delegate that does not take it
  // leaves it to the fallback: the text is shown in an alert.
  virtual bool handlesInetProviderErrors() const { return false; }
  virtual void inetProvider_Error(const std::string& message) { (void)message; }
  // The same failure with its kind, for delegates that treat kinds apart.
  virtual void inetProvider_Failed(const std::string& message, InetFailure kind) {
    (void)kind;
    inetProvider_Error(message);
  }
};

}  // namespace quorlane
