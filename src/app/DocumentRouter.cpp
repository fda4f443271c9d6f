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
namespace {

// Why a picture over the pixel bound is refused, with the bound.
std::string tooLargeText() {
  std::string bound = std::to_string(gfx::Image::kMaxPixels);
  for (size_t at = bound.size(); at > 3; at -= 3) bound.insert(at - 3, ",");
  std::string text = localized("document.image-too-large");
  if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, bound);
  return text;
}

}  // namespace

bool DocumentRouter::acceptsOpenedFile(const std::filesystem::path& file) {
  // What prints no preview of its own is shown by the browser.
  return !file.empty() && file.has_filename();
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
  // Any other link is no document: only a file's own URL is opened.
  std::string_view path = url;
  if (!path.starts_with(kFileScheme)) return false;
  path.remove_prefix(kFileScheme.size());
  if (!acceptsOpenedFile(path)) return false;
  openFile(path);
  return true;
}

bool DocumentRouter::openFile(const std::filesystem::path& file, const std::string& name) {
  const std::string shownName = name.empty() ? file.filename().string() : name;
  // Whatever becomes of this document, nothing opened before it shows now.
  const uint64_t opening = beginOpening();
  auto kind = uttype::documentKind(uttype::lowerExtension(file));
  if (kind == uttype::DocumentKind::PDF) {
    printPdf(file, shownName, opening);
    return true;
  }
  if (kind == uttype::DocumentKind::Image) {
    auto provider = imageProvider(file, shownName);
    if (!provider) return false;
    print(provider);
    return true;
  }
  if (uttype::isOfficeDocument(kind)) {
    convertOfficeDocument(file, shownName);
    return true;
  }
  // The browser shows a text file whole: one over the bound a printed text
  // is read within is refused as printing refuses it.
  std::error_code sizeError;
  if (kind == uttype::DocumentKind::PlainText &&
      std::filesystem::file_size(file, sizeError) > TextPageProvider::kMaxFileBytes && !sizeError) {
    refuse(shownName, localized("cloud.text-too-large"));
    discardCopy(file);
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
  const std::string name = file.filename().string();
  const uint64_t opening = beginOpening();
  auto kind = uttype::documentKind(uttype::lowerExtension(file));
  if (uttype::isOfficeDocument(kind)) {
    convertOfficeDocument(file, name);
    return true;
  }
  // Whatever else was fetched is read as PDF.
  if (kind == uttype::DocumentKind::Image || kind == uttype::DocumentKind::PlainText) {
    auto provider = kind == uttype::DocumentKind::Image ? imageProvider(file, name) : textProvider(file, name);
    return provider && print(provider);
  }
  printPdf(file, name, opening);
  return true;
}

uint64_t DocumentRouter::beginOpening() {
  auto manager = globals().printManager;
  return manager ? manager->beginOpening() : 0;
}

bool DocumentRouter::isLatestOpening(uint64_t opening) {
  auto manager = globals().printManager;
  return !manager || manager->isLatestOpening(opening);
}

void DocumentRouter::printPdf(const std::filesystem::path& file, const std::string& name, uint64_t opening) {
  // The provider removes the copy it was given as it goes, shown or not.
  auto provider = std::make_shared<PDFPageProvider>(file);
  provider->setContentSubType(std::string(kOpenedSubType));
  auto refused = [file, name](const std::string& problem) {
    QLOG_ERROR("cannot open {}: {}", file.string(), problem);
    refuse(name, PDFPageProvider::problemText(problem));
  };
  if (auto manager = globals().printManager) {
    manager->printWhenOpen(provider, opening, refused);
    return;
  }
  // Nothing can show it, but why it cannot be read is still said.
  PDFPageProvider::openInBackground(provider, [provider, refused](std::optional<std::string> problem) {
    if (problem) refused(*problem);
  });
}

std::shared_ptr<PageProvider> DocumentRouter::imageProvider(const std::filesystem::path& file,
                                                            const std::string& name) {
  std::string error;
  auto image = gfx::ImageDecoder::load(file, &error);
  // The decoded image is all that is printed.
  discardCopy(file);
  if (image.isNull()) {
    QLOG_ERROR("cannot decode {}: {}", file.string(), error);
    refuse(name, error == gfx::ImageDecoder::kTooLargeError ? tooLargeText() : localized("document.bad-image"));
    return nullptr;
  }
  auto provider = std::make_shared<PhotoPageProvider>();
  provider->setPhotoCache(std::make_shared<SinglePhotoCache>(std::move(image)));
  provider->setContentSubType(std::string(kOpenedSubType));
  return provider;
}

std::shared_ptr<PageProvider> DocumentRouter::textProvider(const std::filesystem::path& file,
                                                           const std::string& name) {
  std::string reason;
  auto text = TextPageProvider::readFile(file, reason);
  if (!text) {
    refuse(name, reason);
    return nullptr;
  }
  return std::make_shared<TextPageProvider>(TextPageProvider::paragraphsOf(*text));
}

void DocumentRouter::convertOfficeDocument(const std::filesystem::path& file, const std::string& name) {
  MSFilesToPDF::shared()->convertToPDF(file, uttype::lowerExtension(file), name);
}

bool DocumentRouter::print(const std::shared_ptr<PageProvider>& provider) {
  auto manager = globals().printManager;
  if (!manager) return false;
  manager->setPageProvider(provider);
  manager->print();
  return true;
}

void DocumentRouter::discardCopy(const std::filesystem::path& file) {
  // Only a copy the application made; never the user's own file.
  if (!PDFPageProvider::isApplicationOwned(file)) return;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

void DocumentRouter::refuse(const std::string& name, const std::string& reason) {
  std::string title = localized("document.cannot-open");
  if (size_t at = title.find("%@"); at != std::string::npos) title.replace(at, 2, name);
  Utils::alertError(title + "\n" + reason);
}

}  // namespace quorlane
