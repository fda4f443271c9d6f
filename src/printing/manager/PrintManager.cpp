#include "printing/manager/PrintManager.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/Application.h"
#include "platform/ui/PrintingItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "printing/drivers/AirPrint.h"
#include "printing/drivers/DriverConnection.h"
#include "printing/manager/JobSenderRegistry.h"
#include "printing/manager/PrintScreenMaker.h"
#include "printing/manager/PrintStatus.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "printing/model/PrinterCheck.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PageProvider.h"
#include "printing/providers/TestPageProvider.h"

namespace quorlane {

namespace {
constexpr int kNoPrinterAlertTag = 1;
constexpr int kRatingAlertTag = 3;
constexpr int kCloseAlertTag = 4;
// 300 dpi in pixels per tenth of a millimetre, as laid out without a printer.
constexpr float kDefaultScale = 1.1811024f;
// The version the review prompt is remembered for.
constexpr const char* kApplicationVersion = "1.0";
// What the rasters rendered ahead on workers may take together (one page
// at 600 dpi, two at 300 dpi), and how many pages may be ahead at most:
// with the encoder's bands on several cores, a third page drawn ahead made a
// dense 100-page job no faster and held 40 MiB more. Pages are also never
// more ahead than there are other cores.
constexpr size_t kWorkerRasterBudget = size_t(256) << 20;
constexpr size_t kMostPagesAhead = 2;

std::string orNone(const std::string& text) { return text.empty() ? "None" : text; }

Clock::Duration seconds(double value) {
  return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(value));
}

// Why the pages could not be made ready for the print dialog. A print file
// that cannot be written is the user's to mend (a Temp setting that names
// no folder, a full disk), and is told in the senders' words.
struct PreparationFailure {
  std::string text;
  bool printFile = false;
};

PreparationFailure printFileFailure(const std::filesystem::path& file, const std::string& reason) {
  return {DriverConnection::spoolFailureText(file, reason), true};
}

// The same before the file has a name: the folder it was to go in.
PreparationFailure printFolderFailure(const std::filesystem::path& folder, const std::string& reason) {
  return {DriverConnection::spoolFolderFailureText(folder, reason), true};
}

// The pages `numbers` (1-based, ascending) of the PDF at `url`, each copied
// with its own size into one document for the print dialog; none, with
// `failure`, when the file cannot be opened or lacks a page, when the copy
// cannot be written, or once `cancelled` is set. The copy goes into a file
// of its own in `folder` that loses its name as soon as it is made: a big
// copy costs no memory, nothing of it is left behind, and a copy dropped by
// Cancel that is still being written never meets the next job's.
std::shared_ptr<const ui::PrintingItem> copyPages(const std::filesystem::path& url,
                                                  const std::vector<int64_t>& numbers,
                                                  const std::filesystem::path& folder,
                                                  const std::atomic<bool>& cancelled, PreparationFailure* failure) {
  auto document = gfx::PdfDocument::open(url, &failure->text);
  if (!document) return nullptr;
  // The kept pages may be those of an earlier version of the file.
  const int count = document->pageCount();
  if (numbers.front() < 1 || numbers.back() > count) {
    failure->text = "pages " + std::to_string(numbers.front()) + " to " + std::to_string(numbers.back()) +
                    " asked of a document of " + std::to_string(count) + " pages";
    return nullptr;
  }
  if (auto problem = Paths::ensureDirectory(folder)) {
    *failure = printFolderFailure(folder, *problem);
    return nullptr;
  }
  std::string name = (folder / "pdfForPrint-XXXXXX.pdf").string();
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    *failure = printFolderFailure(folder, std::system_category().message(errno));
    return nullptr;
  }
  auto copy = std::make_shared<const ui::PrintingItem>(fd);
  auto pdf = gfx::PdfContext::create(name);
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
  if (!pdf) {
    *failure = printFileFailure(name, "it cannot be created");
    return nullptr;
  }
  for (int64_t number : numbers) {
    if (cancelled) {
      failure->text = "cancelled";
      return nullptr;
    }
    auto page = document->page(static_cast<int>(number - 1));
    pdf->beginPage(page->size());
    page->render(*pdf);
    pdf->endPage();
  }
  if (!pdf->finish()) {
    *failure = printFileFailure(name, pdf->error());
    return nullptr;
  }
  return copy;
}
}  // namespace

PrintManager::PrintManager() = default;

PrintManager::~PrintManager() {
  if (alertView_) alertView_->setDelegate({});
}

std::filesystem::path PrintManager::pdfForPrintPath() { return Paths::temp() / "pdfForPrint.pdf"; }

void PrintManager::setPageProvider(const std::shared_ptr<PageProvider>& provider) {
  // The running job prints its own content to the end: one set meanwhile
  // waits for the job to end, as it does while a Print waits for the check.
  if (isBusy() && provider != pageProvider_.lock()) {
    waitingProvider_ = provider;
    return;
  }
  // A content printed without the preview must not inherit the page choice
  // made for another content.
  if (provider != pageProvider_.lock()) {
    excludedPages_.clear();
    includedPages_.clear();
  }
  pageProvider_ = provider;
}

bool PrintManager::takeBack(const std::shared_ptr<PageProvider>& provider, std::vector<int64_t> excluded,
                            std::vector<int64_t> included) {
  if (isBusy() || loan_) return false;
  if (provider == pageProvider_.lock()) return true;
  pageProvider_ = provider;
  excludedPages_ = std::move(excluded);
  includedPages_ = std::move(included);
  recalcPage();
  return true;
}

void PrintManager::print() {
  beginOpening();
  if (waitingProvider_) {
    // The job's status stays up until the job ends; the preview comes then,
    // unless another document is opened first.
    waitingOpening_ = opening_;
    return;
  }
  showPreview();
}

void PrintManager::showPreview() {
  recalcPage();
  excludedPages_.clear();
  auto provider = pageProvider_.lock();
  auto presenter = ModalPresenter::shared();
  auto maker = PrintScreenMaker::shared();
  if (!provider || !presenter || !maker) {
    QLOG_WARN("print: nothing to preview");
    return;
  }
  presenter->presentModalController(maker->makePreview(provider));
}

uint64_t PrintManager::beginOpening(std::function<void()> abandon) {
  // Set first: what the earlier work does as it stops is already outdated.
  auto earlier = std::exchange(abandonOpening_, std::move(abandon));
  ++opening_;
  if (earlier) earlier();
  return opening_;
}

void PrintManager::printWhenOpen(const std::shared_ptr<PDFPageProvider>& provider, uint64_t opening,
                                 std::function<void(const std::string& problem)> refused) {
  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  PDFPageProvider::openInBackground(provider, [weakSelf, provider, opening, refused = std::move(refused)](
                                                  std::optional<std::string> problem) {
    auto self = weakSelf.lock();
    // A document opened since has taken this one's place: it goes unseen,
    // and so does why it could not be read.
    if (!self || !self->isLatestOpening(opening)) return;
    if (problem) {
      if (refused) refused(*problem);
      return;
    }
    self->setPageProvider(provider);
    self->print();
  });
}

const std::shared_ptr<PrintStatus>& PrintManager::status() {
  if (!status_) {
    auto maker = PrintScreenMaker::shared();
    status_ = maker ? maker->makeStatus() : nullptr;
    // Without the application's screens a job runs without a status.
    if (!status_) status_ = std::make_shared<PrintStatus>();
  }
  return status_;
}

void PrintManager::recalcPage() {
  auto printer = globals().currentPrinter;
  auto profile = printer ? printer->profile() : nullptr;
  // Without a chosen paper the page is the locale's; the drivers give the
  // job that same paper.
  HXProfile::Size paper = HXProfile::localeDefaultPaperSize();
  float scale = kDefaultScale;
  if (profile) {
    if (profile->paper()) paper = profile->getPaperSize();
    if (printer->dpi() > 0) scale = static_cast<float>(printer->dpi() / 254.0);
  }
  resolution_ = profile && printer->dpi() > 0 ? printer->dpi() : 300;
  // A custom size of 0 (typed in the editor or read from an old archive)
  // would make an empty page; lay out on the default paper instead.
  if (paper.width <= 0 || paper.height <= 0) paper = HXProfile::localeDefaultPaperSize();
  if (profile && profile->landscape()) std::swap(paper.width, paper.height);

  double width = std::round(paper.width * scale);
  double height = std::round(paper.height * scale);
  pageSize_ = {width, height};

  auto provider = pageProvider_.lock();
  int32_t margin = provider ? provider->marginForPageSize(pageSize_) : 0;
  float m = std::round(scale * static_cast<float>(margin));
  m = std::min({m, static_cast<float>(0.25 * width), static_cast<float>(0.25 * height)});
  printRect_ = {m, m, width - 2 * m, height - 2 * m};
}

int64_t PrintManager::countIncludedPages(int64_t n) const { return countIncluded(n, excludedPages_); }

int64_t PrintManager::countIncluded(int64_t n, const std::vector<int64_t>& excluded) {
  int64_t count = 0;
  for (int64_t page = 1; page <= n; ++page) {
    if (std::find(excluded.begin(), excluded.end(), page) == excluded.end()) ++count;
  }
  return count;
}

int64_t PrintManager::includedPageAt(int64_t position, const std::vector<int64_t>& excluded) {
  auto isExcluded = [&](int64_t page) { return std::find(excluded.begin(), excluded.end(), page) != excluded.end(); };
  int64_t page = 0;
  for (int64_t i = 0; i < position; ++i) {
    ++page;
    while (isExcluded(page)) ++page;
  }
  return page;
}

void PrintManager::resolveImageForPage(int64_t page, gfx::Size size, ImageCompletion completion) {
  drawPage(pageProvider_.lock(), page, size, pageSize_, printRect_, false, std::move(completion));
}

void PrintManager::drawPage(const std::shared_ptr<PageProvider>& provider, int64_t page, gfx::Size size,
                            gfx::Size pageSize, gfx::Rect printRect, bool forJob, ImageCompletion completion) {
  tempImage_ = gfx::Image();
  if (!provider) {
    // Nothing left to draw: the page comes out white.
    tempImage_ = renderPreparedPage(nullptr, size, pageSize, printRect, forJob);
    completion(tempImage_);
    return;
  }
  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  provider->preparePage(page, [weakSelf, provider, size, pageSize, printRect, forJob,
                               completion = std::move(completion)] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (auto problem = provider->preparedPageError(); problem && forJob && self->jobActive_) {
      completion(gfx::Image());
      self->failPage(*problem);
      return;
    }
    self->tempImage_ = self->renderPreparedPage(provider.get(), size, pageSize, printRect, forJob);
    completion(self->tempImage_);
  });
}

std::unique_ptr<gfx::BitmapContext> PrintManager::pageContext(gfx::Size size, gfx::Size pageSize, bool forJob) const {
  const bool wholePixels = size.width == std::floor(size.width) && size.height == std::floor(size.height);
  if (!forJob || !jobActive_ || size != pageSize || !wholePixels || size.isEmpty() || size.width > 1e6 ||
      size.height > 1e6) {
    return gfx::BitmapContext::create(size, 1.0);
  }
  return gfx::BitmapContext::forImage(pagePool_.take(int(size.width), int(size.height)));
}

void PrintManager::releasePageRasters() {
  renderAhead_.drop();
  workerRenderer_.reset();
  pagePool_.clear();
}

void PrintManager::startPageRendering(const PageProvider& provider) {
  renderAhead_.drop();
  PageDrawer::Factory drawers = provider.threadDrawers();
  const double pageBytes = std::max(job_->pageSize.width * job_->pageSize.height * 4, 1.0);
  const size_t cores = std::max(std::thread::hardware_concurrency(), 2u);
  if (!drawers || pageBytes > double(kWorkerRasterBudget)) {
    workerRenderer_.reset();
    renderAhead_.setLimits(1, false);
    pagePool_.setCapacity(kMainThreadRasters);
    return;
  }
  // One core encodes the page being sent; the others draw the next ones.
  const size_t ahead =
      std::clamp(size_t(double(kWorkerRasterBudget) / pageBytes), size_t(1), std::min(cores - 1, kMostPagesAhead));
  workerRenderer_ = std::make_unique<WorkerPageRenderer>(std::move(drawers));
  renderAhead_.setLimits(ahead, true);
  pagePool_.setCapacity(ahead + 2);
}

void PrintManager::renderJobPage(int64_t page, gfx::Size size, ImageCompletion completion) {
  if (!job_) {
    completion(gfx::Image());
    return;
  }
  const bool wholePixels = size.width == std::floor(size.width) && size.height == std::floor(size.height);
  if (!workerRenderer_ || size != job_->pageSize || !wholePixels || size.isEmpty()) {
    drawPage(job_->provider, page, size, job_->pageSize, job_->printRect, true, std::move(completion));
    return;
  }
  gfx::Image raster = pagePool_.take(int(size.width), int(size.height));
  if (!raster) QLOG_ERROR("cannot render a page of {} x {}", size.width, size.height);
  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  workerRenderer_->render(page, std::move(raster), job_->printRect,
                          [weakSelf, completion = std::move(completion)](gfx::Image image,
                                                                         std::optional<std::string> error) {
                            auto self = weakSelf.lock();
                            if (!self) return;
                            completion(std::move(image));
                            if (error) self->failPage(*error);
                          });
}

std::vector<int64_t> PrintManager::pagesAfter(int64_t page, int64_t pageCount, int64_t copy, int64_t copyCount,
                                              size_t count) const {
  std::vector<int64_t> pages;
  // Senders go through every page of one copy, then the next copy.
  while (pages.size() < count) {
    if (page < pageCount) {
      ++page;
    } else if (copy < copyCount) {
      page = 1;
      ++copy;
    } else {
      break;
    }
    pages.push_back(includedPageAt(page, job_->excludedPages));
  }
  return pages;
}

gfx::Image PrintManager::renderPreparedPage(PageProvider* provider, gfx::Size size, gfx::Size pageSize,
                                            gfx::Rect printRect, bool forJob) const {
  auto context = pageContext(size, pageSize, forJob);
  if (!context) {
    QLOG_ERROR("cannot render a page of {} x {}", size.width, size.height);
    return gfx::Image();
  }
  WorkerPageRenderer::paintPage(*context, size, [&](gfx::GraphicsContext& page) {
    fitPage(page, size, pageSize);
    if (provider) provider->drawPreparedPageInRect(page, printRect);
  });
  return context->image();
}

void PrintManager::fitPage(gfx::GraphicsContext& context, gfx::Size size, gfx::Size pageSize) {
  if (size == pageSize) return;
  // Fit the page into the image keeping its shape, centred, 2 units in.
  float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  float wp = static_cast<float>(pageSize.width), hp = static_cast<float>(pageSize.height);
  float scale, tx, ty;
  if (wp / hp <= w / h) {
    float scaledWidth = h * wp / hp;
    scale = scaledWidth / wp;
    tx = (w - scaledWidth) * 0.5f + 2;
    ty = 2;
  } else {
    float scaledHeight = w * hp / wp;
    scale = w / wp;
    tx = 2;
    ty = (h - scaledHeight) * 0.5f + 2;
  }
  context.translate(tx, ty);
  context.scale(scale, scale);
  context.fillRect({0, 0, pageSize.width, pageSize.height}, gfx::Color::white());
}

void PrintManager::resolvePreviewForPage(int64_t page, gfx::Size size, ImageCompletion completion) {
  auto provider = pageProvider_.lock();
  PageDrawer::Factory drawers = provider ? provider->threadDrawers() : PageDrawer::Factory();
  if (!drawers) {
    resolveImageForPage(page, size, std::move(completion));
    return;
  }
  dispatch::global([drawers = std::move(drawers), page, size, pageSize = pageSize_, rect = printRect_,
                    completion = std::move(completion)]() mutable {
    gfx::Image image;
    std::unique_ptr<PageDrawer> drawer = drawers();
    auto context = drawer ? gfx::BitmapContext::create(size, 1.0) : nullptr;
    if (context) {
      WorkerPageRenderer::paintPage(*context, size, [&](gfx::GraphicsContext& into) {
        fitPage(into, size, pageSize);
        drawer->drawPageInRect(page, into, rect);
      });
      image = context->image();
    } else {
      QLOG_ERROR("cannot draw a picture of page {} on a worker", page);
    }
    // The completion goes back whole: what it holds is let go of on the main thread.
    dispatch::main([completion = std::move(completion), image = std::move(image)]() mutable {
      completion(std::move(image));
    });
  });
}

PrintManager::SenderKind PrintManager::senderKindFor(int32_t type, const std::optional<std::string>& protocol) {
  switch (type) {
    case 1: {
      const std::string p = protocol.value_or("");
      if (p == "_printer._tcp.") return SenderKind::Lpd;
      if (p == "_ipp._tcp.") return SenderKind::Ipp;
      if (p == "BJNP") return SenderKind::Bjnp;
      if (p == "WSD/WPRT") return SenderKind::Wsd;
      if (p == "StarPrint") return SenderKind::StarMicron;
      // The AirPrint record goes through the print dialog, never a stream.
      if (p == "AIRPRINT") return SenderKind::None;
      return SenderKind::Raw;
    }
    case 2:
      return SenderKind::Ptp;
    case 3:
      return SenderKind::Inet;
    case 4:
      return SenderKind::Smb;
    case 5:
      return SenderKind::Google;
    case 7:
      return SenderKind::Bluetooth;
    default:
      return SenderKind::None;
  }
}

std::shared_ptr<JobSender> PrintManager::createJobSender(SenderKind kind) {
  // A printer kind without a sender (the AirPrint record prints through the
  // print dialog) finds none.
  return kind == SenderKind::None ? nullptr : JobSenderRegistry::makeSender(kind);
}

void PrintManager::printWithoutPreview(const std::shared_ptr<ui::View>& sender) {
  auto printer = globals().currentPrinter;
  if (!printer) {
    alertView_ = std::make_shared<ui::AlertView>(localized("options.noprinter-configure"), std::nullopt,
                                                 weak_from_this(), localized("button.cancel"),
                                                 std::vector<std::string>{localized("options.configure")});
    alertView_->setTag(kNoPrinterAlertTag);
    alertView_->show();
    return;
  }
  if (isBusy()) {
    QLOG_INFO("a job is already running");
    return;
  }
  const bool offline = !printer->online() && printer->type() != HXPrinter::kTypeInet;
  if (offline && !PrinterCheck::pending(*printer)) {
    Utils::alertError(localized("options.printer-offline"));
    return;
  }
  auto job = takeJob();
  if (!job) {
    Utils::alertError(localized("options.nopages"));
    return;
  }
  printSender_ = sender;
  // A stored printer is looked at directly at launch; a tap during that
  // look waits for its answer instead of calling the printer offline.
  if (offline) {
    waitForPrinterCheck(sender, *printer, std::move(*job));
    return;
  }
  startJob(std::move(*job));
}

std::optional<PrintManager::Job> PrintManager::takeJob() const {
  auto provider = pageProvider_.lock();
  if (!provider) return std::nullopt;
  return Job{provider, excludedPages_, includedPages_, pageSize_, printRect_, resolution_};
}

void PrintManager::startJob(Job job) {
  auto printer = globals().currentPrinter;
  job_ = std::move(job);
  auto& provider = *job_->provider;
  provider.start();
  pageCount_ = provider.pageCountInRect(job_->printRect);
  const int64_t count = countIncluded(pageCount_, job_->excludedPages);
  if (count == 0) {
    // A job of no pages would be reported as printed.
    provider.finish();
    Utils::alertError(localized("options.nopages"));
    endWait();
    return;
  }
  startPageRendering(provider);

  bool airPrint = printer->title() == std::string(AirPrint::kTitle);
  jobType_ = airPrint ? HXPrinter::kTypeAirPrint : printer->type();
  airPrintJob_ = airPrint;
  jobActive_ = true;
  jobEnding_ = false;
  isAirPrint_ = false;
  cancelRendering_ = std::make_shared<std::atomic<bool>>(false);
  counterPage_ = 0;
  showStatus(jobType_, printer->technology());

  // The print dialog takes an AirPrint job's pages: it gets no sender.
  auto kind = airPrint ? SenderKind::None : senderKindFor(printer->type(), printer->protocol());
  jobSender_ = airPrint ? nullptr : createJobSender(kind);
  if (jobSender_) {
    if (kind == SenderKind::Inet) {
      auto profile = printer->profile();
      jobSender_->setEncryptIfPossible(profile && profile->encryptIfPossible());
    }
    if (kind == SenderKind::Bluetooth) jobSender_->setCurrentQuality(btPrintQuality_);
  }
  logPrintAnalytics(provider, *printer);
  ui::Application::shared().setIdleTimerDisabled(true);

  if (airPrint) {
    ++airPrintJobNumber_;
    airPrintSent_ = false;
    airPrintStart_ = Timer(seconds(kAirPrintDelay), [this] { printAirPrintWithSender(); });
    return;
  }
  if (!jobSender_) {
    // Without a sender the job could never end; say so and end it.
    jobSender_FailedWithError(localized("status.no-sender"));
    return;
  }
  auto running = jobSender_;
  running->startJob(count, printer->snapshot(), weak_from_this());
}

void PrintManager::showStatus(int32_t type, int32_t technology) {
  if (auto presenter = ModalPresenter::shared()) {
    if (auto* top = presenter->topModalController()) status()->showInView(*top->view());
  }
  status()->setStartedWithType(type, technology);
}

void PrintManager::waitForPrinterCheck(const std::shared_ptr<ui::View>& sender, const HXPrinter& printer, Job job) {
  printSender_ = sender;
  job_ = std::move(job);
  showStatus(printer.type(), printer.technology());
  status()->setText(localized("status.checking"));
  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  checkObserver_ = NotificationCenter::defaultCenter().addObserver(
      PrinterCheck::kCheckedNotification, nullptr, [weakSelf](const Notification&) {
        // Out of the notification: the observer ends with the wait.
        dispatch::main([weakSelf] {
          auto self = weakSelf.lock();
          if (!self || !self->checkObserver_.active()) return;
          auto current = globals().currentPrinter;
          if (current && PrinterCheck::pending(*current)) return;
          self->checkObserver_.reset();
          self->status()->dismiss();
          // The job tapped prints, whatever was opened meanwhile.
          if (current && (current->online() || current->type() == HXPrinter::kTypeInet)) {
            self->startJob(std::move(*self->job_));
            return;
          }
          if (current) {
            Utils::alertError(localized("options.printer-offline"));
          } else {
            QLOG_INFO("the printer went away during its check");
          }
          self->endWait();
        });
      });
}

void PrintManager::endWait() {
  checkObserver_.reset();
  job_.reset();
  printSender_.reset();
  giveBack();
  showWaitingContent();
  endProgramIfAsked();
}

void PrintManager::printBorrowed(const std::shared_ptr<PageProvider>& provider, std::vector<int64_t> pages) {
  if (isBusy() || loan_) return;
  loan_ = Loan{pageProvider_, std::move(excludedPages_), std::move(includedPages_), provider};
  pageProvider_ = provider;
  excludedPages_.clear();
  includedPages_ = std::move(pages);
  recalcPage();
  printWithoutPreview(nullptr);
  // A refusal (no printer, printer offline) starts no job.
  if (!isBusy()) giveBack();
}

void PrintManager::giveBack() {
  if (!loan_) return;
  Loan loan = std::move(*loan_);
  loan_.reset();
  pageProvider_ = std::move(loan.provider);
  excludedPages_ = std::move(loan.excludedPages);
  includedPages_ = std::move(loan.includedPages);
  // Laid out again at its own margins, not at the borrowed content's.
  recalcPage();
}

void PrintManager::logPrintAnalytics(const PageProvider& provider, const HXPrinter& printer) const {
  auto subType = provider.contentSubType();
  if (!subType) return;
  AnalyticsParameters parameters{{"data_source", *subType},
                                 {"transport", orNone(printer.analyticsTransport())},
                                 {"type", printer.analyticsType()},
                                 {"discovery", orNone(printer.analyticsDiscovery())},
                                 {"driver_library", orNone(printer.analyticsDriverLibrary())}};
  VNTAnalytics::log("print_data_" + *subType, parameters);
  VNTAnalytics::log("print_data", parameters);
}

void PrintManager::jobSender_ImageAsyncForPage(int64_t page, int64_t pageCount, int64_t copy, int64_t copyCount,
                                               ImageCompletion completion) {
  if (!job_) {
    // A sender asking after its job ended gets a white page.
    completion(gfx::Image());
    return;
  }
  status()->setPage((copy - 1) * pageCount + page, pageCount * copyCount);
  std::vector<int64_t> next = pagesAfter(page, pageCount, copy, copyCount, renderAhead_.pagesAhead());
  const int64_t asked = includedPageAt(page, job_->excludedPages);
  const gfx::Size pageSize = job_->pageSize;
  if (renderAhead_.overlapping()) {
    // Workers draw the next pages alongside the one asked for.
    renderAhead_.requestPage(asked, pageSize, std::move(completion));
    if (jobActive_ && !jobEnding_) renderAhead_.renderAhead(next, pageSize);
    return;
  }
  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  auto deliver = [weakSelf, next = std::move(next), size = pageSize,
                  completion = std::move(completion)](gfx::Image image) {
    completion(std::move(image));
    if (next.empty()) return;
    // Once the sender has its page, the next one renders while it converts.
    dispatch::main([weakSelf, next, size] {
      auto self = weakSelf.lock();
      if (self && self->jobActive_ && !self->jobEnding_) self->renderAhead_.renderAhead(next, size);
    });
  };
  renderAhead_.requestPage(asked, pageSize, std::move(deliver));
}

void PrintManager::failPage(const std::string& error) {
  // A page that cannot be drawn as chosen is no blank sheet: the sender got
  // no page, and the job fails with the reason, before the sender's own.
  if (jobActive_) jobSender_FailedWithError(error);
}

void PrintManager::jobSender_Finished() {
  if (!jobActive_ || jobEnding_) return;
  status()->setFinished(jobType_);
  scheduleEnd(kSuccessDelay, std::nullopt);
}

void PrintManager::jobSender_FailedWithError(const std::string& message) {
  if (!jobActive_ || jobEnding_) return;
  status()->setError(message);
  scheduleEnd(kFailureDelay, message);
}

void PrintManager::setStatusText(const std::string& text) {
  if (jobActive_ && !jobEnding_) status()->setText(text);
}

void PrintManager::scheduleEnd(double delay, std::optional<std::string> error) {
  jobEnding_ = true;
  releasePageRasters();
  endTimer_ = Timer(seconds(delay), [this, error = std::move(error)] { print_Finished(error); });
}

void PrintManager::endJob() {
  releasePageRasters();
  if (job_) job_->provider->finish();
  job_.reset();
  status()->dismiss();
  jobSender_.reset();
  printSender_.reset();
  ui::Application::shared().setIdleTimerDisabled(false);
  jobActive_ = false;
  jobEnding_ = false;
  giveBack();
  showWaitingContent();
}

void PrintManager::showWaitingContent() {
  // A document opened while the job ran shows once the job's end has been
  // told, unless one opened later took its place.
  if (auto waiting = std::exchange(waitingProvider_, nullptr)) {
    std::weak_ptr<PrintManager> weakSelf = weak_from_this();
    dispatch::main([weakSelf, waiting, opening = waitingOpening_] {
      auto self = weakSelf.lock();
      if (!self || !self->isLatestOpening(opening)) return;
      self->setPageProvider(waiting);
      self->showPreview();
    });
  }
}

void PrintManager::print_Finished(const std::optional<std::string>& error) {
  // Asked before the job ends: a borrowed job gives its content back then.
  const bool testPage = job_ && dynamic_cast<TestPageProvider*>(job_->provider.get()) != nullptr;
  endJob();

  ValueDict userInfo;
  if (error) {
    userInfo["error"] = Value(*error);
  } else if (!testPage) {
    showRatingAlertIfAppropriate();
  }
  NotificationCenter::defaultCenter().post(kPrintFinishedNotification, this, std::move(userInfo));
  endProgramIfAsked();
}

void PrintManager::endProgramIfAsked() {
  if (std::exchange(endProgramAfterJob_, false)) ui::Application::shared().terminate();
}

void PrintManager::printStatusView_Cancel() {
  if (checkObserver_.active()) {
    // Still waiting for the printer's check: no job was started.
    status()->dismiss();
    endWait();
    return;
  }
  if (!jobActive_ || jobEnding_) return;
  if (airPrintJob_) {
    // Before its start and while its pages are rendered the job just ends;
    // once the dialog shows them, the dialog's own Cancel ends it. Once the
    // print service has them its submission ends at once: a printer busy
    // with another job never gets this one. A printer that has a document
    // whole is asked to withdraw the job: "Stopping..." stays until it is
    // known how that ended.
    if (airPrintSent_ && AirPrint::sharedAirPrint()->cancelJob()) {
      airPrintWithdrawing_ = true;
      return;
    }
    if (airPrintStart_.scheduled() || pdfContext_ || airPrintCopying_ || airPrintSent_) airPrint_Finished();
    return;
  }
  if (jobSender_) {
    // The sender ends the job through one of its end callbacks.
    auto sender = jobSender_;
    sender->stop();
  } else {
    jobSender_FailedWithError("Stopped");
  }
}

bool PrintManager::windowMayClose() {
  if (!isBusy()) return true;
  if (endProgramAfterJob_ || (alertView_ && alertView_->tag() == kCloseAlertTag)) return false;
  alertView_ = std::make_shared<ui::AlertView>(localized("close.job-running"), localized("close.job-running-message"),
                                               weak_from_this(), localized("close.let-finish"),
                                               std::vector<std::string>{localized("close.stop-job")});
  alertView_->setTag(kCloseAlertTag);
  alertView_->show();
  return false;
}

void PrintManager::printAirPrintWithSender() {
  airPrintStart_.cancel();
  isAirPrint_ = true;
  if (AirPrint::sharedAirPrint()->isPrinting()) {
    // The dialog still shows an earlier document.
    QLOG_INFO("the print dialog is busy; the job ends");
    airPrint_Finished();
    return;
  }
  auto provider = job_ ? job_->provider : nullptr;
  sortedArray_ = job_ ? job_->includedPages : std::vector<int64_t>();
  std::sort(sortedArray_.begin(), sortedArray_.end());
  if (!provider || sortedArray_.empty()) {
    failAirPrint();
    return;
  }
  if (provider->contentType() == "pdf") {
    copyPdfPages(*provider);
  } else {
    renderPdfPages();
  }
}

void PrintManager::copyPdfPages(const PageProvider& provider) {
  AirPrint::sharedAirPrint()->setIsPrinting(true);
  const auto url = provider.pdfURL();
  if (!url) {
    QLOG_ERROR("cannot open the document to print: no file");
    failAirPrint();
    return;
  }
  // A big document takes seconds to copy: it is copied on a worker, and the
  // status's Cancel drops the copy.
  airPrintCopying_ = true;
  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  dispatch::global([weakSelf, cancelled = cancelRendering_, url = *url, pages = sortedArray_, folder = Paths::temp()] {
    PreparationFailure failure;
    auto copy = copyPages(url, pages, folder, *cancelled, &failure);
    dispatch::main([weakSelf, cancelled, copy = std::move(copy), failure] {
      auto self = weakSelf.lock();
      if (!self || *cancelled) return;
      self->airPrintCopying_ = false;
      if (!copy) {
        QLOG_ERROR("cannot copy the pages to print: {}", failure.text);
        self->failAirPrint(failure.printFile ? std::optional(failure.text) : std::nullopt);
        return;
      }
      self->status()->dismiss();
      self->handToAirPrint(copy);
    });
  });
}

void PrintManager::renderPdfPages() {
  // Kept pages the content no longer has are left out.
  std::erase_if(sortedArray_, [this](int64_t page) { return page < 1 || page > pageCount_; });
  if (sortedArray_.empty()) {
    failAirPrint();
    return;
  }
  const auto path = pdfForPrintPath();
  auto problem = Paths::ensureDirectory(path.parent_path());
  if (!problem) {
    pdfContext_ = gfx::PdfContext::create(path);
    if (!pdfContext_) problem = "it cannot be created";
  }
  if (problem) {
    failAirPrint(DriverConnection::spoolFailureText(path, *problem));
    return;
  }
  counterPage_ = 0;
  renderPage(sortedArray_.front());
}

void PrintManager::renderPage(int64_t page) {
  if (!job_) return;  // the job ended meanwhile
  const size_t total = sortedArray_.size();
  status()->setPage(static_cast<int64_t>(counterPage_ + 1), static_cast<int64_t>(total));
  const float progress = static_cast<float>(counterPage_ + 1) / static_cast<float>(total);
  NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", this, {{"progress", Value(double(progress))}});

  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  auto cancelled = cancelRendering_;
  drawPage(job_->provider, page, job_->pageSize, job_->pageSize, job_->printRect, true,
           [weakSelf, cancelled](gfx::Image image) {
    auto self = weakSelf.lock();
    if (!self || *cancelled || !self->job_) return;
    // Printer pixels become points, so each page has the paper's own size.
    const double pointsPerPixel = 72.0 / self->job_->resolution;
    const gfx::Size size{self->job_->pageSize.width * pointsPerPixel, self->job_->pageSize.height * pointsPerPixel};
    self->pdfContext_->beginPage(size);
    if (!image.isNull()) self->pdfContext_->drawImage(image, {0, 0, size.width, size.height});
    self->pdfContext_->endPage();
    ++self->counterPage_;
    if (self->counterPage_ < self->sortedArray_.size()) {
      dispatch::main([weakSelf, cancelled] {
        auto self = weakSelf.lock();
        if (self && !*cancelled) self->renderPage(self->sortedArray_[self->counterPage_]);
      });
    } else {
      self->finishRendering();
    }
  });
}

void PrintManager::finishRendering() {
  QLOG_INFO("PDF done");
  status()->dismiss();
  sortedArray_.clear();
  std::optional<std::string> unwritten;
  if (!pdfContext_->finish()) unwritten = DriverConnection::spoolFailureText(pdfForPrintPath(), pdfContext_->error());
  pdfContext_.reset();
  // The dialog holds the file open: its name can go at once.
  std::string error;
  auto document = unwritten ? nullptr : ui::PrintingItem::open(pdfForPrintPath(), &error);
  if (!unwritten && !document) QLOG_ERROR("{}", error);
  std::error_code ignored;
  std::filesystem::remove(pdfForPrintPath(), ignored);
  if (!document) {
    failAirPrint(unwritten);
    return;
  }
  handToAirPrint(document);
}

void PrintManager::handToAirPrint(const std::shared_ptr<const ui::PrintingItem>& document) {
  const ui::Rect anchor = printSender_ ? printSender_->bounds() : ui::Rect();
  std::weak_ptr<PrintManager> weakSelf = weak_from_this();
  auto ended = [weakSelf, job = airPrintJobNumber_](ui::PrintInteractionController&,
                                                     const ui::PrintService::Outcome& outcome) {
    if (auto self = weakSelf.lock()) self->airPrintJobEnded(job, outcome);
  };
  if (!AirPrint::sharedAirPrint()->printFile(document, anchor, printSender_, std::move(ended))) failAirPrint();
}

void PrintManager::airPrint_OptionsClosed() {
  if (!jobActive_ || !airPrintJob_ || jobEnding_) return;
  // The status comes back while the print service sends the document and
  // the printer prints it; after Cancel the job ends at once.
  airPrintSent_ = true;
  showStatus(jobType_, 0);
  status()->setText(localized("status.printing"));
}

void PrintManager::airPrintJobEnded(uint64_t job, const ui::PrintService::Outcome& outcome) {
  if (job != airPrintJobNumber_ || !jobActive_ || !airPrintJob_ || jobEnding_) return;
  airPrintSent_ = false;
  const bool withdrawn = std::exchange(airPrintWithdrawing_, false);
  if (outcome.error) return jobSender_FailedWithError(*outcome.error);
  // Never a failure: the printer may still print it.
  if (outcome.unconfirmed) return jobSender_FailedWithError(localized(kUnconfirmedJob));
  // A job the printer had whole and cancelled on Cancel: "Stopped", as a
  // sender tells it.
  if (outcome.cancelled) return withdrawn ? jobSender_FailedWithError("Stopped") : airPrint_Finished();
  // "Printing complete" only once the printer said so; a printer that does
  // not say was sent the job.
  status()->setFinished(outcome.printed ? HXPrinter::kTypeWiFi : jobType_);
  scheduleEnd(kSuccessDelay, std::nullopt);
}

void PrintManager::failAirPrint(const std::optional<std::string>& told) {
  Utils::alertError(told.value_or(localized("airprint.error")));
  AirPrint::sharedAirPrint()->setIsPrinting(false);
  airPrint_Finished();
}

void PrintManager::discardPdfForPrint() {
  // Closed before it is deleted, so nothing writes to it afterwards.
  pdfContext_.reset();
  std::error_code ignored;
  std::filesystem::remove(pdfForPrintPath(), ignored);
}

void PrintManager::airPrint_Finished() {
  if (!jobActive_ || !airPrintJob_) return;
  // Pages still being rendered for this job are dropped.
  *cancelRendering_ = true;
  airPrintStart_.cancel();
  // The dialog never gets the pages that were being copied.
  if (std::exchange(airPrintCopying_, false)) AirPrint::sharedAirPrint()->setIsPrinting(false);
  discardPdfForPrint();
  sortedArray_.clear();
  counterPage_ = 0;
  isAirPrint_ = false;
  airPrintSent_ = false;
  airPrintWithdrawing_ = false;
  endJob();
  endProgramIfAsked();
}

std::optional<std::string> PrintManager::appStoreLink() {
  // Store review pages of this program's editions; none is published.
  return std::nullopt;
}

void PrintManager::showRatingAlertIfAppropriate() {
  auto link = appStoreLink();
  auto settings = globals().settings;
  if (!link || !settings || settings->lastRatedVersion() == std::string(kApplicationVersion)) return;
  settings->setLastRatedVersion(std::string(kApplicationVersion));
  alertView_ = std::make_shared<ui::AlertView>("If you like this app, please write a review!", std::nullopt,
                                               weak_from_this(), "No thank you", std::vector<std::string>{"Sure"});
  alertView_->setTag(kRatingAlertTag);
  alertView_->show();
}

void PrintManager::alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
  bool cancelled = buttonIndex == alert.cancelButtonIndex();
  if (alert.tag() == kCloseAlertTag) {
    // Either way the program ends with the job, once its end was told.
    endProgramAfterJob_ = true;
    if (!isBusy()) {
      ui::Application::shared().terminate();
    } else if (!cancelled && !jobEnding_) {
      status()->setText(localized("status.stopping"));
      printStatusView_Cancel();
    }
  } else if (alert.tag() == kRatingAlertTag) {
    VNTAnalytics::log("rate_us", AnalyticsParameters{{"user_agreed", cancelled ? "no" : "yes"}});
    if (!cancelled) {
      if (auto link = appStoreLink()) ui::Application::shared().openURL(*link);
    }
  } else if (!cancelled && alert.buttonTitleAtIndex(buttonIndex) == localized("options.configure")) {
    NotificationCenter::defaultCenter().post(kRequestingConfigureNotification, this);
  }
  alert.setDelegate({});
  if (alertView_.get() == &alert) alertView_.reset();
}

}  // namespace quorlane
