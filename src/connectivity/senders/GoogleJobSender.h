#pragma once
// The sender of cloud print printers. It renews the cloud sign-in without
// the user, draws every page image of the job into one PDF in memory and
// submits that document; the service prints the copies. A stop ends the job
// at once and cancels this sender's own submission; results that arrive
// later are ignored.

#include <memory>
#include <optional>
#include <string>

#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "connectivity/senders/OnlineJobSender.h"
#include "platform/kits/signin/GoogleSignIn.h"

namespace quorlane {

class HXPrinterList;
class Settings;

namespace gfx {
class Image;
class PdfContext;
}  // namespace gfx

class GoogleJobSender : public OnlineJobSender, public kits::GoogleSignInDelegate {
 public:
  static constexpr const char* kScope = "https://www.googleapis.com/auth/cloudprint";
  static constexpr const char* kTitle = "Document from mobile device";
  static constexpr const char* kContentType = "application/pdf";
  static constexpr const char* kFileName = "document.pdf";

  // The job goes to the printer selected in `printers` once its pages are
  // drawn; the access token of the sign-in is kept in `settings`.
  GoogleJobSender(std::shared_ptr<GoogleCloudPrinterProvider> provider, std::shared_ptr<HXPrinterList> printers,
                  std::shared_ptr<Settings> settings);
  ~GoogleJobSender() override;

  void stop() override;

  void signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                               const std::optional<std::string>& error) override;

 protected:
  void startPages(int64_t count) override;

 private:
  void start();
  void drawNextPage();
  void addPage(const gfx::Image& image);
  void post();

  std::unique_ptr<gfx::PdfContext> pdf_;
  std::shared_ptr<GoogleCloudPrinterProvider> googleProvider_;
  std::shared_ptr<HXPrinterList> printers_;
  std::shared_ptr<Settings> settings_;
};

}  // namespace quorlane
