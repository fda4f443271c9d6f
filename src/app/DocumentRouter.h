#pragma once
// Where everything that opens a document ends up: URLs other programs and
// sign-in pages open, mail attachments and the files the sources fetch. The
// sign-in redirects go to their clients; a document goes by its kind to a
// print preview, the office converter or, from the main menu, the browser.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/DocumentOpener.h"

namespace quorlane {

class MainMenuController;
class PageProvider;

class DocumentRouter : public DocumentOpener {
 public:
  static constexpr const char* kOpenedSubType = "url_requeset";
  // The scheme of the URLs that name a local file.
  static constexpr std::string_view kFileScheme = "file://";

  // The menu that shows what prints no preview; held weakly, it belongs to
  // the window. Without one such documents are not shown.
  void setMenu(std::weak_ptr<MainMenuController> menu) { menu_ = std::move(menu); }

  // Whether a file another program opens is taken, by its name: images, PDF
  // and office documents print; anything else is shown by the browser.
  static bool acceptsOpenedFile(const std::filesystem::path& file);

  // Facebook, Google and Dropbox sign-in redirects first, in that order; each
  // client takes only the redirect of the sign-in it waits for. A Dropbox
  // sign-in posts "DropBoxSuccess". Then file URLs of files this program
  // accepts; any other link is refused.
  // Every document opened here abandons what an earlier one still prepares
  // (a PDF being read, an office conversion, a page loading): the one opened
  // last is what shows.
  bool openURL(const std::string& url) override;
  bool openFile(const std::filesystem::path& file, const std::string& name = {}) override;
  bool printFetchedFile(const std::filesystem::path& file) override;

  // An alert naming the document by `name`, the user's name for it, and
  // why it cannot be printed; no preview.
  static void refuse(const std::string& name, const std::string& reason);

  // Begins the print manager's opening of a document, for work done before
  // the document reaches the router (its copy into the Inbox); 0 without a
  // manager. Whether no document was opened since (always without one).
  static uint64_t beginOpening();
  static bool isLatestOpening(uint64_t opening);

 private:
  // Opens the PDF away from the main thread, then shows its preview while
  // `opening` is the latest, or tells the user why it yields no page.
  static void printPdf(const std::filesystem::path& file, const std::string& name, uint64_t opening);
  // Each answers the provider of a file, or none after telling the user why
  // the file (called `name`) yields no page.
  static std::shared_ptr<PageProvider> imageProvider(const std::filesystem::path& file, const std::string& name);
  static std::shared_ptr<PageProvider> textProvider(const std::filesystem::path& file, const std::string& name);
  static void convertOfficeDocument(const std::filesystem::path& file, const std::string& name);
  // Hands the provider to the print manager; false when there is none.
  static bool print(const std::shared_ptr<PageProvider>& provider);
  // Removes `file` when it is a copy the application made.
  static void discardCopy(const std::filesystem::path& file);

  std::weak_ptr<MainMenuController> menu_;
};

}  // namespace quorlane
