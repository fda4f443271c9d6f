#pragma once
// Where documents and URLs that reach the program are handed on: a sign-in
// page's redirect, a mail attachment, a file fetched from cloud storage. The
// shell's document router implements it and installs itself at launch; until
// then sources find none and what they hand over is dropped.

#include <filesystem>
#include <memory>
#include <string>

namespace quorlane {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;

  // A URL opened in the program: sign-in redirects go to their clients,
  // printable files to a print preview. Answers whether it was taken.
  virtual bool openURL(const std::string& url) = 0;
  // A file the program wrote for the user to see (a mail attachment): PDF,
  // images and office documents are printed, anything else is shown in the
  // browser. `name` is the user's name for it (the attachment's, the
  // document's a copy was made of; empty: the file's own), which a refusal
  // names. Answers whether it was routed.
  virtual bool openFile(const std::filesystem::path& file, const std::string& name = {}) = 0;
  // A file fetched from a source: images, office documents, text and PDF are
  // printed. Answers whether a print preview (or the converter) took it.
  virtual bool printFetchedFile(const std::filesystem::path& file) = 0;

  // The opener in use, or null. Held weakly: the application owns it.
  static std::shared_ptr<DocumentOpener> shared();
  static void setShared(std::weak_ptr<DocumentOpener> opener);
};

}  // namespace quorlane
