// Feeds arbitrary bytes to what reads Dropbox's replies: a folder listing,
// its entries as rows use them, and a failed request's route error.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/DirectoryManager.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/signin/ServiceCall.h"
#include "sources/cloud/CloudServicesHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlane;
  kits::ServiceReply reply;
  reply.status = 409;
  reply.body.assign(data, data + size);
  reply.error = kits::serviceErrorText(reply.status, reply.body);
  kits::DropboxClient::errorOf(reply);
  auto entries = kits::DropboxClient::entriesOf(reply.json());
  if (!entries) return 0;
  auto& helper = CloudServicesHelper::shared();
  for (const auto& entry : *entries) {
    kits::stringField(entry, ".tag");
    auto path = kits::stringField(entry, "path_lower");
    helper.nameForImage(path);
    helper.canStartDownloadFileWithType(path);
    DirectoryManager::safeFileName(kits::stringField(entry, "name"));
  }
  return 0;
}
