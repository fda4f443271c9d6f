#include "connectivity/discovery/SMBDiscover.h"

#include <cerrno>
#include <cstring>

#include "connectivity/smb/SMBContext.h"
#include "connectivity/smb/SMBManager.h"
#include "connectivity/smb/SMBPath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

constexpr const char* kSelectPrinterFailure = "SMB discover could not configure the printer from the incoming item.";

}  // namespace

SMBDiscover::SMBDiscover(std::shared_ptr<SMBDirectoryReader> reader)
    : reader_(reader ? std::move(reader) : SMBDirectoryReader::shared()),
      smbOperationQueue_(std::make_shared<OperationQueue>()) {}

SMBDiscover::~SMBDiscover() = default;

std::string SMBDiscover::listingPath() const {
  std::lock_guard lock(listingMutex_);
  return listingPath_;
}

void SMBDiscover::fetchItemsAtPath(const std::optional<std::string>& path, const std::optional<std::string>& workgroup,
                                   std::shared_ptr<SMBContext> context) {
  std::weak_ptr<SMBDiscover> weak = weak_from_this();
  smbOperationQueue_->addOperation([weak, path = path.value_or(SMBPath::kRoot),
                                    workgroup = workgroup.value_or(kDefaultWorkgroup), context,
                                    generation = generation_.load()]() mutable {
    // A browser released meanwhile takes its answers with it.
    auto self = weak.lock();
    if (!self) return;
    if (self->generation_ != generation) {
      SMBManager::sharedManager().closeContext(context);
      return;
    }
    self->list(path, workgroup, std::move(context), generation);
  });
}

void SMBDiscover::tellDelegate(const std::function<void(SMBDiscoverDelegate&)>& call) {
  auto delegate = this->delegate();
  if (!delegate) return;
  call(*delegate);
  // The delegate is a screen, and a screen goes on the main thread: should
  // it have closed meanwhile, its last reference must not be dropped here.
  dispatch::main([delegate = std::move(delegate)] {});
}

void SMBDiscover::list(const std::string& path, const std::string& workgroup, std::shared_ptr<SMBContext> context,
                       uint64_t generation) {
  auto& manager = SMBManager::sharedManager();
  if (!context) context = manager.openContext();
  SMBDirectoryReader::Listing listing;
  if (context) {
    listing = reader_->list(*context, path);
  } else {
    listing.error = EIO;
  }
  if (generation_ != generation) {
    manager.closeContext(context);
    return;
  }
  {
    std::lock_guard lock(listingMutex_);
    listingPath_ = path;
  }
  if (listing.error != 0) {
    manager.closeContext(context);
    // A server that refuses the stored or typed login asks for another one.
    if (listing.error == EACCES) {
      std::weak_ptr<SMBDiscover> weak = weak_from_this();
      dispatch::main([weak, workgroup, path, generation] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->authenticationAttempt_ = true;
        self->authorizeUserInWorkgroup(workgroup, path);
      });
      return;
    }
    QLOG_WARN("SMB listing of {} failed: {}", path, std::strerror(listing.error));
    tellDelegate([&](SMBDiscoverDelegate& delegate) {
      delegate.smbDiscover_didFailWithError(*this, {kPosixDomain, listing.error, std::strerror(listing.error)});
    });
    return;
  }
  if (authenticationAttempt_.exchange(false)) {
    // The credentials the user typed worked: keep them.
    if (auto auth = context->userData()) {
      manager.saveUserInfo(auth->username(), auth->password(), auth->workgroup());
    }
  }
  if (listing.entries.size() > SMBDirectoryReader::kMaxEntries) {
    QLOG_WARN("SMB listing of {} cut at {} entries", path, SMBDirectoryReader::kMaxEntries);
    listing.entries.resize(SMBDirectoryReader::kMaxEntries);
  }
  auto items = itemsOf(path, listing.entries);
  tellDelegate([&](SMBDiscoverDelegate& delegate) { delegate.smbDiscover_getItems(*this, items); });
  manager.closeContext(context);
}

std::vector<SMBItem> SMBDiscover::itemsOf(const std::string& path,
                                          const std::vector<SMBDirectoryReader::Entry>& entries) {
  std::vector<SMBItem> items;
  for (const auto& entry : entries) {
    switch (entry.type) {
      case SMBDirectoryReader::kWorkgroup:
        items.emplace_back(path, entry.name, SMBItem::kTypeWorkgroup, std::nullopt);
        break;
      case SMBDirectoryReader::kServer:
        items.emplace_back(SMBPath::hostPath(entry.name), entry.name, SMBItem::kTypeServer, SMBPath::hostName(path));
        break;
      case SMBDirectoryReader::kPrinterShare:
        items.emplace_back(SMBPath::childPath(path, entry.name), entry.name, SMBItem::kTypePrinterShare, std::nullopt);
        break;
      default:
        // File, IPC and other shares, folders and files print nothing.
        break;
    }
  }
  return items;
}

void SMBDiscover::authorizeUserInWorkgroup(const std::string& workgroup, const std::string& senderPath) {
  auto delegate = this->delegate();
  if (!delegate) return;
  std::weak_ptr<SMBDiscover> weak = weak_from_this();
  // Cancel ends the refused listing as a failure, on the queue that answers
  // every listing; unless the browse was cancelled meanwhile.
  auto cancel = [weak, senderPath, generation = generation_.load()] {
    auto self = weak.lock();
    if (!self) return;
    self->smbOperationQueue_->addOperation([weak, senderPath, generation] {
      auto self = weak.lock();
      if (!self || self->generation_ != generation) return;
      {
        std::lock_guard lock(self->listingMutex_);
        self->listingPath_ = senderPath;
      }
      self->tellDelegate([&](SMBDiscoverDelegate& delegate) {
        delegate.smbDiscover_didFailWithError(*self, {kErrorDomain, kLoginCancelledError, kLoginCancelled});
      });
    });
  };
  auto answer = [weak, workgroup, senderPath](const std::string& login, const std::string& password) {
    auto self = weak.lock();
    if (!self) return;
    self->smbOperationQueue_->addOperation([weak, workgroup, senderPath, login, password] {
      auto self = weak.lock();
      if (!self) return;
      auto& manager = SMBManager::sharedManager();
      auto context = manager.openContext();
      manager.setUserData(login, password, workgroup, context);
      self->fetchItemsAtPath(senderPath, workgroup, context);
    });
  };
  delegate->smbDiscover_askForLogin(*this, SMBManager::kLoginTitle, SMBManager::kLoginMessage, std::move(answer),
                                    std::move(cancel));
}

std::shared_ptr<HXPrinter> SMBDiscover::printerForItem(const SMBItem& item) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeSmb);
  printer->setDiscovery(HXPrinter::kDiscoveryNone);
  printer->setOnline(true);
  printer->setHasLandscape(true);
  printer->setTitle(item.name());
  printer->setResourcePath(std::nullopt);
  printer->setAddress(item.path());
  printer->setPublicId(item.path() + "/" + item.name());
  printer->setProtocol("_pdl-datastream._tcp.");
  printer->setDriver(HXDriverLibrary::driverForModel(item.name()));
  return printer;
}

void SMBDiscover::userSelectPrinter(const SMBItem& item) {
  auto delegate = this->delegate();
  if (item.type() != SMBItem::kTypePrinterShare) {
    if (delegate) {
      delegate->smbDiscover_selectPrinterDidFail(*this, {kErrorDomain, kSelectPrinterError, kSelectPrinterFailure});
    }
    return;
  }
  auto printer = printerForItem(item);
  if (delegate) delegate->smbDiscover_selectedPrinter(*this, printer);
}

std::string SMBDiscover::getConnectedUsername() { return SMBManager::sharedManager().getUserAccount(); }

void SMBDiscover::logout() {
  auto& manager = SMBManager::sharedManager();
  auto context = manager.openContext();
  manager.logoutFor(context);
  manager.closeContext(context);
}

}  // namespace quorlane
