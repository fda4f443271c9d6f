// Feeds arbitrary bytes to what reads Google Drive's replies: the error
// text, a listing page joined to the one before it, and each file resource
// as its row and its download use it.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/DirectoryManager.h"
#include "platform/kits/google/GoogleService.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/kits/signin/ServiceCall.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "sources/cloud/GoogleDriveController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlane;
  std::vector<uint8_t> body(data, data + size);
  kits::serviceErrorText(404, body);
  auto page = nlohmann::json::parse(body, nullptr, false);
  if (!page.is_object()) return 0;
  // The same page as the second of a listing: its files follow the first's.
  auto joined = page;
  kits::GoogleService::joinPage(joined, page, "files", true, 2);
  auto& helper = CloudServicesHelper::shared();
  for (const auto& file : GoogleDriveController::filesOf(joined)) {
    auto name = GoogleDriveController::displayName(file);
    auto type = kits::stringField(file, "mimeType");
    GoogleDriveController::isGoogleInternalType(type);
    helper.isFolder(type);
    helper.nameForImage(name);
    helper.canStartDownloadFileWithType(name);
    DirectoryManager::safeFileName(kits::stringField(file, "name"));
    kits::formEncode(kits::stringField(file, "id"));
  }
  return 0;
}
