// Feeds arbitrary bytes to what reads OneDrive's replies: the error text and
// a listing's items as rows, folders and downloads use them.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/DirectoryManager.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/kits/signin/ServiceCall.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "sources/cloud/OneDriveController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlane;
  std::vector<uint8_t> body(data, data + size);
  kits::serviceErrorText(401, body);
  auto& helper = CloudServicesHelper::shared();
  for (const auto& item : OneDriveController::itemsOf(nlohmann::json::parse(body, nullptr, false))) {
    auto name = kits::stringField(item, "name");
    helper.isFolder(kits::stringField(item, "type"));
    helper.nameForImage(name);
    helper.canStartDownloadFileWithType(name);
    DirectoryManager::safeFileName(name);
    kits::formEncode(kits::stringField(item, "id"));
  }
  return 0;
}
