#pragma once
// The one print-job orchestrator. It keeps the content to print (held
// weakly; the preview owns it), lays the pages out at the selected printer's
// geometry, opens the preview, starts a job through the sender the printer's
// type and protocol call for, renders every page a sender asks for, shows
// progress in the job's status and ends the job. A job on the AirPrint
// printer takes its own path: the pages become one PDF document that goes to
// the print dialog. It is the delegate of the senders it starts; the preview
// and the status come from the screen maker the application installs. Main
// thread only.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImagePool.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PrintService.h"
#include "printing/manager/JobSender.h"
#include "printing/manager/JobSenderDelegate.h"
#include "printing/manager/PageRenderAhead.h"
#include "printing/manager/WorkerPageRenderer.h"

namespace quorlane {

namespace gfx {
class BitmapContext;
class PdfContext;
}
namespace ui {
class PrintingItem;
class View;
}
class HXPrinter;
class PageProvider;
class PDFPageProvider;
class PrintStatus;

class PrintManager : public ui::AlertViewDelegate,
                     public JobSenderDelegate,
                     public std::enable_shared_from_this<PrintManager> {
 public:
  using SenderKind = JobSenderKind;

  static constexpr const char* kPrintFinishedNotification = "PRINTMANAGER_PRINTFINISHED";
  static constexpr const char* kRequestingConfigureNotification = "PRINTMANAGER_REQUESTINGCONFIGURE";
  // How long the final status stays on screen.
  static constexpr double kSuccessDelay = 2.0;
  static constexpr double kFailureDelay = 4.0;
  // How long an AirPrint job shows its status before its pages are prepared.
  static constexpr double kAirPrintDelay = 1.5;

  // Where an AirPrint job collects its rendered pages; gone once the job
  // has handed them on or was cancelled.
  static std::filesystem::path pdfForPrintPath();

  PrintManager();
  ~PrintManager() override;

  // Content to print. A different content starts from a clean page
  // selection. While a job runs or waits for its printer's check, a
  // different content waits for its end: the job goes on printing its own,
  // and print() shows the new one then.
  void setPageProvider(const std::shared_ptr<PageProvider>& provider);
  // Gives the manager back a content it served before, with the page choice
  // its preview shows; false while a job runs or waits (the content then
  // stays as it is).
  bool takeBack(const std::shared_ptr<PageProvider>& provider, std::vector<int64_t> excluded,
                std::vector<int64_t> included);
  std::shared_ptr<PageProvider> pageProvider() const { return pageProvider_.lock(); }

  // Lays the pages out again and opens the preview of the content. The
  // preview is the latest document shown: what an earlier opening still
  // prepares is abandoned.
  void print();

  // Every document the user opens begins an opening. Work that shows its
  // document later (a PDF read on a worker, an office conversion, a page
  // that loads) shows it only while its opening is the latest, so nothing
  // opened before a document ever replaces it. `abandon` stops that work
  // once a later document is opened or shown.
  uint64_t beginOpening(std::function<void()> abandon = {});
  bool isLatestOpening(uint64_t opening) const { return opening == opening_; }
  // Reads the PDF on a worker, then shows its preview while `opening` is
  // still the latest; `refused` tells why it yields no page (a problem
  // PDFPageProvider::open answers). Main thread only.
  void printWhenOpen(const std::shared_ptr<PDFPageProvider>& provider, uint64_t opening,
                     std::function<void(const std::string& problem)> refused);
  void recalcPage();
  gfx::Size pageSize() const { return pageSize_; }
  gfx::Rect printRect() const { return printRect_; }

  // 1-based pages left out of (excluded) and kept in (included) the job.
  std::vector<int64_t>& excludedPages() { return excludedPages_; }
  void setExcludedPages(std::vector<int64_t> pages) { excludedPages_ = std::move(pages); }
  std::vector<int64_t>& includedPages() { return includedPages_; }
  void setIncludedPages(std::vector<int64_t> pages) { includedPages_ = std::move(pages); }
  // How many of the pages 1 … n are not excluded.
  int64_t countIncludedPages(int64_t n) const;
  static int64_t countIncluded(int64_t n, const std::vector<int64_t>& excluded);
  // The provider page of the `position`-th included page (1-based); 0 for
  // positions below 1.
  static int64_t includedPageAt(int64_t position, const std::vector<int64_t>& excluded);

  // Renders one page at `size` pixels: the page itself when `size` is the
  // page size, else the page fitted and centred.
  void resolveImageForPage(int64_t page, gfx::Size size, ImageCompletion completion);
  // The last page rendered, kept until the next render starts.
  const gfx::Image& tempImage() const { return tempImage_; }
  // As resolveImageForPage, for a picture of a page on screen: drawn on a
  // worker where the content can be drawn there, so the main thread stays
  // free meanwhile (a Print tapped at once starts at once). The completion
  // runs on the main thread.
  void resolvePreviewForPage(int64_t page, gfx::Size size, ImageCompletion completion);

  const std::optional<std::string>& btPrintQuality() const { return btPrintQuality_; }
  void setBtPrintQuality(std::optional<std::string> quality) { btPrintQuality_ = std::move(quality); }

  // Starts a job on the selected printer; `sender` is the view that asked.
  void printWithoutPreview(const std::shared_ptr<ui::View>& sender);
  // Prints `pages` (1-based) of `provider` without a preview for a screen
  // that borrows the manager for one job (the wizard's test page): the
  // content, its page choice and the provider held before come back once
  // that job has ended, or at once when it does not start. The provider is
  // held until then.
  void printBorrowed(const std::shared_ptr<PageProvider>& provider, std::vector<int64_t> pages);
  bool isPrinting() const { return jobActive_; }
  // A job runs, or a Print waits for its printer's check.
  bool isBusy() const { return jobActive_ || checkObserver_.active(); }
  const std::shared_ptr<JobSender>& jobSender() const { return jobSender_; }

  // The status of the manager's jobs, made by the screen maker on first use.
  const std::shared_ptr<PrintStatus>& status();

  static SenderKind senderKindFor(int32_t type, const std::optional<std::string>& protocol);

  void jobSender_ImageAsyncForPage(int64_t page, int64_t pageCount, int64_t copy, int64_t copyCount,
                                   ImageCompletion completion) override;
  void jobSender_Finished() override;
  void jobSender_FailedWithError(const std::string& message) override;
  void setStatusText(const std::string& text) override;

  // The status's Cancel button.
  void printStatusView_Cancel();
  // The window is asked to close: true when no job is under way. Else the
  // user is asked whether to let the job finish or stop it, and the program
  // ends once the job has ended and its end has been told.
  bool windowMayClose();
  // The print dialog's options closed: after Print the print service has
  // the job, and the status shows until the dialog says how it ended.
  void airPrint_OptionsClosed();
  // Ends the AirPrint job at once.
  void airPrint_Finished();
  // Whether the running job has reached its AirPrint path.
  bool isAirPrint() const { return isAirPrint_; }

  void alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;
  const std::shared_ptr<ui::AlertView>& alertView() const { return alertView_; }

 protected:
  // Makes the sender of a kind from the senders registered at launch; none
  // for kinds this build cannot deliver.
  virtual std::shared_ptr<JobSender> createJobSender(SenderKind kind);

 private:
  // Rasters of a job drawn on the main thread: the page being sent, the one
  // rendered ahead and the one being drawn.
  static constexpr size_t kMainThreadRasters = 3;

  // What a job prints, taken when Print is tapped: the content (held until
  // the job ends), its page choice and the geometry it was laid out at.
  // Whatever opens, closes or borrows the manager meanwhile changes none of it.
  struct Job {
    std::shared_ptr<PageProvider> provider;
    std::vector<int64_t> excludedPages;
    std::vector<int64_t> includedPages;
    gfx::Size pageSize;
    gfx::Rect printRect;
    int32_t resolution = 300;
  };
  // The job of what is shown now; none without a content.
  std::optional<Job> takeJob() const;
  // Starts the job on the selected printer, which is there.
  void startJob(Job job);
  // Renders `page` of `provider` laid out at `pageSize` and `printRect`;
  // for a job, a page that cannot be drawn as chosen fails it.
  void drawPage(const std::shared_ptr<PageProvider>& provider, int64_t page, gfx::Size size, gfx::Size pageSize,
                gfx::Rect printRect, bool forJob, ImageCompletion completion);
  // Ends a Print that waited for its printer's check and started no job.
  void endWait();
  // Shows the content opened while a job ran or waited, unless one opened
  // later took its place.
  void showWaitingContent();

  // Lays the pages out again and presents the preview of the content.
  void showPreview();
  gfx::Image renderPreparedPage(PageProvider* provider, gfx::Size size, gfx::Size pageSize, gfx::Rect printRect,
                                bool forJob) const;
  // Maps a page of `pageSize` into an image of `size`, fitted and centred,
  // on a white page; nothing when the sizes are the same.
  static void fitPage(gfx::GraphicsContext& context, gfx::Size size, gfx::Size pageSize);
  // Sets up how the job's pages render: on workers when the content can
  // draw there, else on the main thread one at a time.
  void startPageRendering(const PageProvider& provider);
  // Renders a page the job asks for, on a worker when it can.
  void renderJobPage(int64_t page, gfx::Size size, ImageCompletion completion);
  // Ends the job with `error` for a page that could not be drawn as chosen.
  void failPage(const std::string& error);
  // The provider pages of up to `count` positions after `page` of `copy`,
  // in the order the sender asks for them.
  std::vector<int64_t> pagesAfter(int64_t page, int64_t pageCount, int64_t copy, int64_t copyCount,
                                  size_t count) const;
  // The raster a page of the running job is drawn into: a pooled one when
  // the size is whole pixels, so every pixel is painted again.
  std::unique_ptr<gfx::BitmapContext> pageContext(gfx::Size size, gfx::Size pageSize, bool forJob) const;
  // Forgets the job's rasters: what was rendered ahead and the pool.
  void releasePageRasters();
  // Lays the status over the top screen, started for a printer of `type`.
  void showStatus(int32_t type, int32_t technology);
  // Shows the status until the selected printer's check ends, then starts
  // the job or says the printer is offline.
  void waitForPrinterCheck(const std::shared_ptr<ui::View>& sender, const HXPrinter& printer, Job job);
  void logPrintAnalytics(const PageProvider& provider, const HXPrinter& printer) const;
  // Leaves the final status on screen for `delay` seconds, then ends the job.
  void scheduleEnd(double delay, std::optional<std::string> error);
  void print_Finished(const std::optional<std::string>& error);
  // Ends the program when the user closed the window during the job.
  void endProgramIfAsked();
  // What ends every job: the provider's pass, the status, the sender.
  void endJob();
  void showRatingAlertIfAppropriate();
  static std::optional<std::string> appStoreLink();

  // The AirPrint path, 1.5 s after the job started.
  void printAirPrintWithSender();
  // "pdf" content: the kept pages of the file itself, copied as they are on
  // a worker into a file without a name; the dialog shows them once they are.
  void copyPdfPages(const PageProvider& provider);
  // Any other content: the kept pages rendered one per main-queue turn into
  // "pdfForPrint.pdf".
  void renderPdfPages();
  void renderPage(int64_t page);
  void finishRendering();
  // The dialog gets the document's file, held open.
  void handToAirPrint(const std::shared_ptr<const ui::PrintingItem>& document);
  // The dialog's job `job` ended: cancelled, refused, accepted, printed, or
  // taken whole without a word of the printer.
  void airPrintJobEnded(uint64_t job, const ui::PrintService::Outcome& outcome);
  // The document could not be made or shown: say so, in the words of
  // `told` when given, and end the job.
  void failAirPrint(const std::optional<std::string>& told = std::nullopt);
  // Closes and deletes a half-written "pdfForPrint.pdf".
  void discardPdfForPrint();

  // Gives back what a borrowed job took the place of.
  void giveBack();

  std::weak_ptr<PageProvider> pageProvider_;
  // What a borrowed job took the place of, and the content it prints.
  struct Loan {
    std::weak_ptr<PageProvider> provider;
    std::vector<int64_t> excludedPages;
    std::vector<int64_t> includedPages;
    std::shared_ptr<PageProvider> borrowed;
  };
  std::optional<Loan> loan_;
  // The latest opening, and what stops its work.
  uint64_t opening_ = 0;
  std::function<void()> abandonOpening_;
  // A content opened while a job runs, shown once the job has ended if its
  // opening is still the latest then.
  std::shared_ptr<PageProvider> waitingProvider_;
  uint64_t waitingOpening_ = 0;
  gfx::Size pageSize_;
  gfx::Rect printRect_;
  std::vector<int64_t> excludedPages_;
  std::vector<int64_t> includedPages_;
  gfx::Image tempImage_;
  std::optional<std::string> btPrintQuality_;
  std::shared_ptr<ui::View> printSender_;
  std::shared_ptr<JobSender> jobSender_;
  std::shared_ptr<ui::AlertView> alertView_;
  std::shared_ptr<PrintStatus> status_;
  // The running job, or the one waiting for its printer's check.
  std::optional<Job> job_;
  // Printer type of the running job, for its final status text.
  int32_t jobType_ = 0;
  bool jobActive_ = false;
  bool jobEnding_ = false;
  Timer endTimer_;
  // The program ends once the job under way has ended.
  bool endProgramAfterJob_ = false;
  // Set while a Print waits for the selected printer's check.
  NotificationCenter::Observer checkObserver_;
  // Resolution the pages were laid out at.
  int32_t resolution_ = 300;
  // Pages of the content when the running job started.
  int64_t pageCount_ = 0;

  // The AirPrint job.
  bool airPrintJob_ = false;
  Timer airPrintStart_;
  bool isAirPrint_ = false;
  // Counts AirPrint jobs, so that the dialog's word on an earlier job, ended
  // by Cancel while the printer had it, does not end a later one.
  uint64_t airPrintJobNumber_ = 0;
  // Set while the print service has the job.
  bool airPrintSent_ = false;
  // Set by a Cancel while the printer had the job whole: the job ends as
  // the printer tells it.
  bool airPrintWithdrawing_ = false;
  // Set when the job's rendering is cancelled or the job ends; each job has
  // its own, so pages still being rendered for an earlier job are dropped.
  // Also read by the worker copying a PDF's pages.
  std::shared_ptr<std::atomic<bool>> cancelRendering_ = std::make_shared<std::atomic<bool>>(false);
  // Set while a worker copies the kept pages of a PDF.
  bool airPrintCopying_ = false;
  // The kept pages, ascending, and how many of them are rendered.
  std::vector<int64_t> sortedArray_;
  size_t counterPage_ = 0;
  std::unique_ptr<gfx::PdfContext> pdfContext_;

  // Job pages: the next ones render while the sender converts the current
  // one, on the worker pool when the content can draw there; rasters are
  // reused from page to page (the one being sent, those rendered ahead and
  // the one being drawn).
  PageRenderAhead renderAhead_{[this](int64_t page, gfx::Size size, ImageCompletion completion) {
    renderJobPage(page, size, std::move(completion));
  }};
  std::unique_ptr<WorkerPageRenderer> workerRenderer_;
  mutable gfx::ImagePool pagePool_{kMainThreadRasters};
};

}  // namespace quorlane
