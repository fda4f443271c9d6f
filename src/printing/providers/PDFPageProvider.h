#pragma once
// The pages of a PDF file, each fitted into the printable rectangle keeping
// its proportions and centred (enlarged when smaller, shrunk when larger).
// The file is deleted with the provider when deleteFileOnClose is set, the
// file is a copy the application owns (in Inbox or Temp) and it is still the
// file the provider was made for; any other file is left alone.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/graphics/PdfDocument.h"
#include "printing/providers/PageProvider.h"

namespace quorlane {

class PDFPageProvider : public PageProvider {
 public:
  explicit PDFPageProvider(std::filesystem::path url);
  ~PDFPageProvider() override;
  PDFPageProvider(const PDFPageProvider&) = delete;
  PDFPageProvider& operator=(const PDFPageProvider&) = delete;

  const std::filesystem::path& url() const { return url_; }
  bool deleteFileOnClose() const { return deleteFileOnClose_; }
  void setDeleteFileOnClose(bool value) { deleteFileOnClose_ = value; }
  uint64_t pageCount() const { return pageCount_; }

  static constexpr const char* kNoPagesError = "The document has no pages";

  // Opens the document if it is not open yet; why it yields no page
  // (unreadable, damaged, protected by a password, no pages), or none.
  std::optional<std::string> open();
  // Opens the document on a worker thread, so that a large or damaged file
  // never holds up the window, then calls `done` on the main thread with
  // what open() answers.
  using OpenCompletion = std::function<void(std::optional<std::string> problem)>;
  static void openInBackground(std::shared_ptr<PDFPageProvider> provider, OpenCompletion done);
  // The sentence that tells the user why a document yields no page, for a
  // problem open() answered.
  static std::string problemText(const std::string& problem);

  int32_t marginForPageSize(gfx::Size) override { return profileMargin(); }
  void start() override;
  int64_t pageCountInRect(gfx::Rect) override { return int64_t(pageCount_); }
  void preparePage(int64_t page, std::function<void()> completion) override;
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override;
  void finish() override {}
  PageDrawer::Factory threadDrawers() const override;

  std::string icon() const override { return "print_source_icon_pdf"; }
  std::string contentType() const override { return "pdf"; }
  int32_t extraSection() const override { return kNoSection; }
  std::optional<std::filesystem::path> pdfURL() const override { return url_; }

  // Whether `path` lies in a folder whose files the application made itself.
  static bool isApplicationOwned(const std::filesystem::path& path);

 private:
  // Keeps `document` as the open document; why it yields no page, or none.
  std::optional<std::string> adopt(std::shared_ptr<gfx::PdfDocument> document, const std::string& error);

  std::filesystem::path url_;
  // Device and inode of the file when the provider was made.
  std::optional<std::pair<dev_t, ino_t>> identity_;
  bool deleteFileOnClose_ = true;
  std::shared_ptr<gfx::PdfDocument> document_;
  uint64_t pageCount_ = 0;
  int64_t preparedPageNumber_ = 0;
};

}  // namespace quorlane
