#pragma once
// The first screen: the list of content sources, on the tablet the menu
// column of the split root. It also turns documents other programs open in
// the application into print jobs, routed by extension.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

class PageProvider;
class WizardPrompt;

class MainMenuController : public CustomTableViewController {
 public:
  static constexpr const char* kOpenedSubType = "url_requeset";

  void viewDidLoad() override;

  // "APPDELEGATE_URLREQUEST": prints the opened file.
  void appDelegate_UrlRequest(const Notification& note);
  // Builds the provider of an opened file and hands it to the print manager;
  // answers whether the file was routed.
  bool routeDocument(const std::filesystem::path& file);
  static bool msOfficeFileType(const std::string& extension);

 private:
  void printProvider(const std::shared_ptr<PageProvider>& provider);
  // A document that yields no page: an alert naming the file and why, no preview.
  static void refuseDocument(const std::filesystem::path& file, const std::string& reason);

  NotificationCenter::Observer urlObserver_;
  std::shared_ptr<WizardPrompt> wizardPrompt_;
};

}  // namespace quorlane
