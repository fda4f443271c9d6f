#include "app/DocumentRouter.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "app/menu/MainMenuController.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/SinglePhotoCache.h"
#include "printing/providers/TextPageProvider.h"
#include "sources/cloud/DropboxController.h"
#include "sources/photos/FacebookHelper.h"

namespace quorlane {

bool DocumentRouter::acceptsOpenedFile(const std::filesystem::path& file) {
  return uttype::isPreviewable(uttype::documentKind(uttype::lowerExtension(file)));
}

bool DocumentRouter::openURL(const std::string& url) {
  // Sign-in redirects of the social client never reach the document path.
  if (url.starts_with("fb")) return FacebookHelper::application_openURL(url);
  auto& google = kits::GoogleSignIn::sharedInstance();
  if (google.isRedirect(url)) return google.handleURL(url);
  auto& dropbox = kits::DropboxClient::shared();
  if (url.starts_with(dropbox.redirectScheme() + "://") && dropbox.handleRedirectURL(url)) {
    QLOG_INFO("App linked successfully!");
    NotificationCenter::defaultCenter().post(DropboxController::kSuccessNotification, this);
    return true;
  }
  if (!acceptsOpenedFile(url)) return false;
  std::string_view path = url;
  if (path.starts_with(kFileScheme)) path.remove_prefix(kFileScheme.size());
  openFile(path);
  return true;
}

bool DocumentRouter::openFile(const std::filesystem::path& file) {
  auto kind = uttype::documentKind(uttype::lowerExtension(file));
  if (kind == uttype::DocumentKind::PDF || kind == uttype::DocumentKind::Image) {
    auto provider = kind == uttype::DocumentKind::PDF ? pdfProvider(file) : imageProvider(file);
    if (!provider) return false;
    print(provider);
    return true;
  }
  if (uttype::isOfficeDocument(kind)) {
    convertOfficeDocument(file);
    return true;
  }
  auto menu = menu_.lock();
  if (!menu) {
    QLOG_INFO("{} not shown: no menu to open the browser from", file.string());
    return false;
  }
  menu->openInBrowser(file);
  return true;
}

bool DocumentRouter::printFetchedFile(const std::filesystem::path& file) {
  auto kind = uttype::documentKind(uttype::lowerExtension(file));
  if (uttype::isOfficeDocument(kind)) {
    convertOfficeDocument(file);
    return true;
  }
  // Whatever else was fetched is read as PDF.
  auto provider = kind == uttype::DocumentKind::Image       ? imageProvider(file)
                  : kind == uttype::DocumentKind::PlainText ? textProvider(file)
                                                            : pdfProvider(file);
  return provider && print(provider);
}

std::shared_ptr<PageProvider> DocumentRouter::pdfProvider(const std::filesystem::path& file) {
  auto provider = std::make_shared<PDFPageProvider>(file);
  if (auto problem = provider->open()) {
    QLOG_ERROR("cannot open {}: {}", file.string(), *problem);
    // The provider removes the copy it was given as it goes.
    refuse(file, localized(*problem == gfx::PdfDocument::kPasswordError ? "document.password"
                           : *problem == PDFPageProvider::kNoPagesError  ? "document.no-pages"
                                                                         : "document.not-pdf"));
    return nullptr;
  }
  provider->setContentSubType(std::string(kOpenedSubType));
  return provider;
}

std::shared_ptr<PageProvider> DocumentRouter::imageProvider(const std::filesystem::path& file) {
  std::string error;
  auto image = gfx::ImageDecoder::load(file, &error);
  // Only a copy the application made is removed; the decoded image is all
  // that is printed.
  if (PDFPageProvider::isApplicationOwned(file)) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  if (image.isNull()) {
    QLOG_ERROR("cannot decode {}: {}", file.string(), error);
    refuse(file, localized("document.bad-image"));
    return nullptr;
  }
  auto provider = std::make_shared<PhotoPageProvider>();
  provider->setPhotoCache(std::make_shared<SinglePhotoCache>(std::move(image)));
  provider->setContentSubType(std::string(kOpenedSubType));
  return provider;
}

std::shared_ptr<PageProvider> DocumentRouter::textProvider(const std::filesystem::path& file) {
  std::string reason;
  auto text = TextPageProvider::readFile(file, reason);
  if (!text) {
    refuse(file, reason);
    return nullptr;
  }
  return std::make_shared<TextPageProvider>(std::vector<std::string>{std::move(*text)});
}

void DocumentRouter::convertOfficeDocument(const std::filesystem::path& file) {
  MSFilesToPDF::shared()->convertToPDF(file, uttype::lowerExtension(file));
}

bool DocumentRouter::print(const std::shared_ptr<PageProvider>& provider) {
  auto manager = globals().printManager;
  if (!manager) return false;
  manager->setPageProvider(provider);
  manager->print();
  return true;
}

void DocumentRouter::refuse(const std::filesystem::path& file, const std::string& reason) {
  std::string title = localized("document.cannot-open");
  if (size_t at = title.find("%@"); at != std::string::npos) title.replace(at, 2, file.filename().string());
  Utils::alertError(title + "\n" + reason);
}

}  // namespace quorlane
