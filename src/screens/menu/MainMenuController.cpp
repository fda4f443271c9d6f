#include "screens/menu/MainMenuController.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Color.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "app/Globals.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/SinglePhotoCache.h"
#include "printing/util/Utils.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/views/Palette.h"
#include "screens/wizard/WizardPrompt.h"

namespace quorlane {

namespace {
constexpr std::string_view kFileScheme = "file://";

std::string lowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool isImageExtension(const std::string& extension) {
  static constexpr std::array<std::string_view, 7> kImages = {"jpg", "jpeg", "png", "gif", "tif", "tiff", "bmp"};
  return std::find(kImages.begin(), kImages.end(), extension) != kImages.end();
}
}  // namespace

void MainMenuController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  auto& table = tableView();
  if (DeviceTraits::isTablet()) {
    // The dark column beside the tablet's content.
    table->setBackgroundColor(ui::Color::rgb255(64, 64, 64));
    table->setSeparatorColor(ui::Color::rgb255(80, 80, 80));
  } else {
    table->setBackgroundColor(Palette::background());
  }
  table->setAlwaysBounceVertical(false);
  table->setTableFooterView(ui::make<ui::View>());
  setTitle("Quorlane");
  std::weak_ptr<ui::ViewController> weakSelf = shared();
  urlObserver_ = NotificationCenter::defaultCenter().addObserver(
      "APPDELEGATE_URLREQUEST", nullptr, [weakSelf](const Notification& note) {
        if (auto self = std::static_pointer_cast<MainMenuController>(weakSelf.lock())) self->appDelegate_UrlRequest(note);
      });
  wizardPrompt_ = WizardPrompt::create();
}

void MainMenuController::appDelegate_UrlRequest(const Notification& note) {
  auto entry = note.userInfo.find("url");
  if (entry == note.userInfo.end() || !entry->second.string()) return;
  std::string url = *entry->second.string();
  if (url.starts_with(kFileScheme)) url.erase(0, kFileScheme.size());
  routeDocument(url);
}

bool MainMenuController::routeDocument(const std::filesystem::path& file) {
  auto extension = lowerExtension(file);
  if (extension == "pdf") {
    auto provider = std::make_shared<PDFPageProvider>(file);
    if (auto problem = provider->open()) {
      QLOG_ERROR("cannot open {}: {}", file.string(), *problem);
      // The provider removes the copy it was given as it goes.
      const char* reason = *problem == gfx::PdfDocument::kPasswordError ? "document.password"
                           : *problem == PDFPageProvider::kNoPagesError  ? "document.no-pages"
                                                                         : "document.not-pdf";
      refuseDocument(file, localized(reason));
      return false;
    }
    provider->setContentSubType(std::string(kOpenedSubType));
    printProvider(provider);
    return true;
  }
  if (isImageExtension(extension)) {
    std::string error;
    auto image = gfx::ImageDecoder::load(file, &error);
    // Only the copy the application made of an opened file is removed.
    if (PDFPageProvider::isApplicationOwned(file)) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
    if (image.isNull()) {
      QLOG_ERROR("cannot decode {}: {}", file.string(), error);
      refuseDocument(file, localized("document.bad-image"));
      return false;
    }
    auto provider = std::make_shared<PhotoPageProvider>();
    provider->setPhotoCache(std::make_shared<SinglePhotoCache>(std::move(image)));
    provider->setContentSubType(std::string(kOpenedSubType));
    printProvider(provider);
    return true;
  }
  if (msOfficeFileType(extension)) {
    MSFilesToPDF::shared()->convertToPDF(file, extension);
    return true;
  }
  // Everything else is shown by the web engine and printed as it lays it out.
  MSFilesToPDF::shared()->printWebFile(file, true);
  return true;
}

void MainMenuController::refuseDocument(const std::filesystem::path& file, const std::string& reason) {
  std::string title = localized("document.cannot-open");
  if (size_t at = title.find("%@"); at != std::string::npos) title.replace(at, 2, file.filename().string());
  Utils::alertError(title + "\n" + reason);
}

bool MainMenuController::msOfficeFileType(const std::string& extension) {
  static constexpr std::array<std::string_view, 6> kOffice = {"doc", "docx", "ppt", "pptx", "xls", "xlsx"};
  return std::find(kOffice.begin(), kOffice.end(), extension) != kOffice.end();
}

void MainMenuController::printProvider(const std::shared_ptr<PageProvider>& provider) {
  auto manager = globals().printManager;
  if (!manager) return;
  manager->setPageProvider(provider);
  manager->print();
}

}  // namespace quorlane
