#include "sources/clipboard/PasteToPrintController.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "platform/web/WebView.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/SinglePhotoCache.h"
#include "printing/providers/TextPageProvider.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/CustomSegmentedControl.h"
#include "screens/views/TopBar.h"
#include "sources/clipboard/WebArchiveReader.h"

namespace quorlane {

namespace {

constexpr const char* kSubType = "clipboard";

ui::Pasteboard& pasteboard() { return ui::Pasteboard::generalPasteboard(); }

// The beginning of a long text, cut at a line's end where one is near and
// never inside a character, followed by how much more prints.
std::string shownPart(const std::string& text) {
  if (text.size() <= PasteToPrintController::kShownBytes) return text;
  size_t end = PasteToPrintController::kShownBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  if (size_t line = text.rfind('\n', end); line != std::string::npos && line > end / 2) end = line;
  size_t more = 0;
  for (size_t i = end; i < text.size(); ++i) more += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  std::string note = localized("clipboard.text-continues");
  if (size_t at = note.find("%@"); at != std::string::npos) note.replace(at, 2, std::to_string(more));
  return text.substr(0, end) + "\n\n" + note;
}

bool hasWebArchive() {
  auto types = pasteboard().types();
  return std::find(types.begin(), types.end(), ui::Pasteboard::kWebArchiveType) != types.end();
}

}  // namespace

bool PasteToPrintController::isSegmentEnabled(int segment) const {
  return segment >= 0 && segment < int(segmentEnabled_.size()) && segmentEnabled_[size_t(segment)];
}

void PasteToPrintController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  VNTAnalytics::log("source_open_clipboard");
  setTitle(localized("clipboard.title"));
  auto& root = *view();
  root.setBackgroundColor(ui::Color::whiteColor());
  std::weak_ptr<PasteToPrintController> weak = std::static_pointer_cast<PasteToPrintController>(shared());

  auto bar = TopBar::topBarWithSuperview(root);
  bar->printButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->printBtn_Touched();
      },
      ui::controlevent::TouchUpInside);
  segmentedControl_ = ui::make<CustomSegmentedControl>(
      std::vector<std::string>{localized("clipboard.text"), localized("clipboard.html"), localized("clipboard.image")});
  segmentedControl_->setFrame({5, 6, 200, 32});
  segmentedControl_->setAutoresizingMask(ui::autoresizing::FlexibleRightMargin | ui::autoresizing::FlexibleBottomMargin);
  segmentedControl_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->segmentedControl_ValueChanged();
      },
      ui::controlevent::ValueChanged);
  bar->addSubview(segmentedControl_);

  const ui::Rect content{0, 44, root.width(), root.height() - 44};
  const auto flexible = ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight;
  textView_ = ui::make<ui::TextView>(content);
  textView_->setAutoresizingMask(flexible);
  textView_->setTextColor(ui::Color::blackColor());
  textView_->setFont(ui::Font::fontWithName("Arial", 18));
  textView_->setBackgroundColor(ui::Color::whiteColor());
  textView_->setEditable(false);
  root.addSubview(textView_);
  imageView_ = ui::make<ui::ImageView>(ui::Rect{10, 54, root.width() - 20, root.height() - 64});
  imageView_->setAutoresizingMask(flexible);
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  root.addSubview(imageView_);
  webView_ = std::make_shared<web::WebView>(content);
  webView_->setAutoresizingMask(flexible);
  root.addSubview(webView_);

  photoPageProvider_ = std::make_shared<PhotoPageProvider>();
  photoPageProvider_->setContentSubType(std::string(kSubType));
  textPageProvider_ = std::make_shared<TextPageProvider>();
  textPageProvider_->setContentSubType(std::string(kSubType));

  refreshData();
  activeObserver_ = NotificationCenter::defaultCenter().addObserver(
      ui::Application::DidBecomeActiveNotification, nullptr, [weak](const Notification&) {
        if (auto self = weak.lock()) self->refreshData();
      });
}

void PasteToPrintController::refreshData() {
  segmentEnabled_[kImage] = !pasteboard().image().isNull();
  segmentEnabled_[kText] = pasteboard().string().has_value();
  segmentEnabled_[kWebArchive] = hasWebArchive();
  for (int segment : {kWebArchive, kImage, kText}) {
    if (segmentEnabled_[size_t(segment)]) {
      segmentedControl_->setSelectedSegmentIndex(segment);
      break;
    }
  }
  segmentedControl_ValueChanged();
}

void PasteToPrintController::segmentedControl_ValueChanged() {
  int segment = segmentedControl_->selectedSegmentIndex();
  // A kind the pasteboard does not hold cannot be chosen.
  if (!isSegmentEnabled(segment)) {
    segment = isSegmentEnabled(shownSegment_) ? shownSegment_ : ui::SegmentedControl::kNoSegment;
    segmentedControl_->setSelectedSegmentIndex(segment);
  }
  shownSegment_ = segment;
  textView_->setHidden(segment != kText);
  webView_->setHidden(segment != kWebArchive);
  imageView_->setHidden(segment != kImage);
  if (segment == kText) {
    copiedText_ = pasteboard().string().value_or("");
    textView_->setText(shownPart(copiedText_));
  } else if (segment == kImage) {
    auto image = pasteboard().image();
    imageView_->setImage(image.isNull() ? nullptr : std::make_shared<ui::Image>(image, 1.0));
  } else if (segment == kWebArchive) {
    showWebArchive();
  }
}

void PasteToPrintController::showWebArchive() {
  auto data = pasteboard().dataForPasteboardType(ui::Pasteboard::kWebArchiveType);
  if (!data) return;
  std::string error;
  auto page = WebArchiveReader::read(*data, &error);
  if (!page) {
    auto alert = ui::AlertController::alertControllerWithTitle("Error", error, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::actionWithTitle(localized("button.cancel"), ui::AlertActionStyle::Cancel));
    // The first refresh runs while the screen is being made; the alert waits
    // until the screen is on display.
    std::weak_ptr<PasteToPrintController> weak = std::static_pointer_cast<PasteToPrintController>(shared());
    dispatch::main([weak, alert] {
      if (auto self = weak.lock()) self->presentViewController(alert, true);
    });
    return;
  }
  if (page->html) webView_->loadHTMLString(*page->html, page->url);
}

void PasteToPrintController::printBtn_Touched() {
  auto manager = globals().printManager;
  if (!webView_->isHidden()) {
    MSFilesToPDF::shared()->savePDFFromWebView(*webView_, MSFilesToPDF::kOutputName);
  } else if (!imageView_->isHidden()) {
    auto image = imageView_->image();
    if (!image || !manager) return;
    photoPageProvider_->setPhotoCache(std::make_shared<SinglePhotoCache>(image->pixels()));
    manager->setPageProvider(photoPageProvider_);
    manager->print();
  } else if (!textView_->isHidden()) {
    if (manager) printText(copiedText_);
  } else {
    // The pasteboard holds no kind the screen shows, or a text it cannot take.
    Utils::alertError(pasteboard().stringProblem().value_or(localized("clipboard.nothing-to-print")));
  }
}

void PasteToPrintController::printText(std::string text) {
  auto manager = globals().printManager;
  // A provider of its own for each print: the one laid out on the worker is
  // touched by nothing else until its preview shows.
  auto provider = std::make_shared<TextPageProvider>();
  provider->setContentSubType(std::string(kSubType));
  textPageProvider_ = provider;
  const uint64_t opening = manager->beginOpening();
  // The pages' rectangle and fonts are the printer's, read here; the text
  // is split into its lines and paginated for them on the worker, and the
  // preview then finds the pages counted.
  manager->setPageProvider(provider);
  manager->recalcPage();
  provider->start();
  const gfx::Rect rect = manager->printRect();
  std::weak_ptr<PrintManager> weakManager = manager;
  dispatch::global([provider, rect, weakManager, opening, text = std::move(text)] {
    provider->setStrings(TextPageProvider::paragraphsOf(text));
    provider->pageCountInRect(rect);
    dispatch::main([provider, weakManager, opening] {
      auto manager = weakManager.lock();
      if (!manager || !manager->isLatestOpening(opening)) return;
      manager->setPageProvider(provider);
      manager->print();
    });
  });
}

}  // namespace quorlane
