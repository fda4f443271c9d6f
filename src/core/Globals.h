#pragma once
// The process-wide references of the application, created by start-up in a
// fixed order and living for the whole run. Tests build and tear down their
// own block with ScopedGlobals.

#include <memory>

namespace quorlane {

class Settings;
class HXPrinterList;
class HXPrinter;
class InetProvider;
class Gutenprint;
class Hplip;
class Epson;
class Canon;
class WiFiScanner;
class BluetoothScanner;
class PrintManager;
class Imap;
class HXUserProfile;
class TwitterAccount;
class VNTPromoConfig;

struct Globals {
  std::shared_ptr<Settings> settings;
  std::shared_ptr<HXPrinterList> printerList;
  std::shared_ptr<InetProvider> inetProvider;
  std::shared_ptr<Gutenprint> gutenprint;
  std::shared_ptr<Hplip> hplip;
  std::shared_ptr<Epson> epson;
  std::shared_ptr<Canon> canon;
  std::shared_ptr<WiFiScanner> wifiScanner;
  std::shared_ptr<BluetoothScanner> bluetoothScanner;
  std::shared_ptr<PrintManager> printManager;
  std::shared_ptr<Imap> imap;
  std::shared_ptr<HXUserProfile> userProfile;
  std::shared_ptr<TwitterAccount> twitterAccount;
  std::shared_ptr<VNTPromoConfig> promoConfig;
  // The selected printer; written only by HXPrinterList.
  std::shared_ptr<HXPrinter> currentPrinter;
};

// The block in use. Start-up installs the application's; main thread only.
Globals& globals();

// Installs a fresh block for its lifetime and restores the previous one.
class ScopedGlobals {
 public:
  ScopedGlobals();
  ~ScopedGlobals();
  ScopedGlobals(const ScopedGlobals&) = delete;
  ScopedGlobals& operator=(const ScopedGlobals&) = delete;
  Globals& get() { return *block_; }

 private:
  std::unique_ptr<Globals> block_;
  Globals* previous_;
};

}  // namespace quorlane
